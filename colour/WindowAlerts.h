#pragma once

#include "colour/MessageBoxAlertPresenter.h"
#include "foundation/AlertPresenter.h"
#include "foundation/WeakDelegate.h"

#include <memory>

class QWidget;

// Where the alerts of a window's owner go: the presenter handed to it, else message
// boxes over its window. A presenter handed in and deleted since takes no more alerts
// (get() answers null, so that nothing waits on an answer no one gives); handing in
// none puts the message boxes back.
class WindowAlerts final
{
    Q_DISABLE_COPY_MOVE(WindowAlerts)

public:
    explicit WindowAlerts(QWidget *window = nullptr);
    ~WindowAlerts();

    // The window the message boxes stand over, from the next alert on.
    void setWindow(QWidget *window);
    void setPresenter(WeakDelegate<AlertPresenter> presenter);
    AlertPresenter *get() const { return presenter().get(); }
    // The same, for a part that keeps a presenter of its own.
    WeakDelegate<AlertPresenter> presenter() const;
    // The message boxes over the window, whatever presenter was handed in.
    MessageBoxAlertPresenter &messageBoxes() const { return *m_messageBoxes; }

private:
    std::unique_ptr<MessageBoxAlertPresenter> m_messageBoxes;
    WeakDelegate<AlertPresenter> m_given;
    bool m_presenterGiven = false;
};
