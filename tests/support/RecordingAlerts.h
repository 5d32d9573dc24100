#pragma once

#include "foundation/AlertPresenter.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>

// An alert presenter for tests, in place of the message box: it records every alert
// with its default button, answers each with the next choice of its script (0 once the
// script has run out), and runs `whileShown`, when set, while an alert is up. Needs no
// widgets.
class RecordingAlerts final : public QObject, public AlertPresenter
{
public:
    struct Alert
    {
        QString title;
        QString text;
        QStringList buttons;
        int defaultButton = 0;
        friend bool operator==(const Alert &, const Alert &) = default;
        friend void PrintTo(const Alert &alert, std::ostream *os)
        {
            *os << alert.title.toStdString() << " / " << alert.text.toStdString() << " / "
                << alert.buttons.join(u',').toStdString() << " (default " << alert.defaultButton << ')';
        }
    };

    QStringList titles() const
    {
        QStringList list;
        for (const Alert &alert : asked)
            list.append(alert.title);
        return list;
    }

    QList<Alert> asked;
    QList<int> answers;
    std::function<void()> whileShown;

private:
    int presentModalAlert(const QString &title, const QString &text, const QStringList &buttons,
                          int defaultButton) override
    {
        asked.append({title, text, buttons, defaultButton});
        if (whileShown)
            whileShown();
        return answers.isEmpty() ? 0 : answers.takeFirst();
    }
};
