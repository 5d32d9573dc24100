/*
 * Filters the events of the watched views and turns a press of either delete key into a call of
 * the owner's function.
 */
#include "schedules/ScheduleKeyResponder.h"

#include <QKeyEvent>

ScheduleKeyResponder::ScheduleKeyResponder(QObject *parent)
    : QObject(parent)
{
}

ScheduleKeyResponder::~ScheduleKeyResponder() = default;

void ScheduleKeyResponder::watch(QObject *view)
{
    view->installEventFilter(this);
}

bool ScheduleKeyResponder::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Delete && key->key() != Qt::Key_Backspace)
        return false;
    // The key press is consumed even when no function is set.
    if (m_deleteKey)
        m_deleteKey();
    return true;
}
