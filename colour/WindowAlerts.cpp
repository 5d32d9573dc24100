/*
 * Chooses where alerts go: a flag, set when a presenter is handed in, keeps a since-deleted one
 * from being mistaken for none, which would bring back the message boxes.
 */
#include "colour/WindowAlerts.h"

WindowAlerts::WindowAlerts(QWidget *window) : m_messageBoxes(std::make_unique<MessageBoxAlertPresenter>(window)) {}

WindowAlerts::~WindowAlerts() = default;

void WindowAlerts::setWindow(QWidget *window) { m_messageBoxes->setWindow(window); }

void WindowAlerts::setPresenter(WeakDelegate<AlertPresenter> presenter)
{
    m_presenterGiven = static_cast<bool>(presenter);
    m_given = presenter;
}

WeakDelegate<AlertPresenter> WindowAlerts::presenter() const
{
    if (m_presenterGiven)
        return m_given;
    return m_messageBoxes.get();
}
