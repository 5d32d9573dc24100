/*
 * Puts a message box behind the AlertPresenter interface, so callers need no widget code.
 */
#pragma once

#include "foundation/AlertPresenter.h"

#include <QObject>
#include <QPointer>

class QWidget;

// Alerts as window-modal message boxes over `window` (application-modal without one).
class MessageBoxAlertPresenter final : public QObject, public AlertPresenter
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MessageBoxAlertPresenter)

public:
    explicit MessageBoxAlertPresenter(QWidget *window = nullptr, QObject *parent = nullptr);

    void setWindow(QWidget *window);

private:
    // Blocks until the box closes, then returns the clicked button's index in `buttons`, or -1
    // when it is none of them.
    int presentModalAlert(const QString &title, const QString &text, const QStringList &buttons,
                          int defaultButton) override;

    // Not owned; becomes null when the window is destroyed.
    QPointer<QWidget> m_window;
};
