/*
 * Declares the alert presenter that answers AlertPresenter calls with Qt message boxes.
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

    int runModalAlert(const QString &title, const QString &text, const QStringList &buttons) override;

private:
    // Becomes null when the window is deleted, so a later alert opens without a parent, not over a
    // dangling one.
    QPointer<QWidget> m_window;
};
