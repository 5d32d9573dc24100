/*
 * A single-shot timer started by the first change calls the owner's report, and a flag covers the
 * time from that change until the report returns.
 */
#include "colour/ActionFilter.h"

#include <QPointer>

ActionFilter::ActionFilter(std::function<void()> fireFilteredAction, QObject *parent)
    : QObject(parent), m_fireFilteredAction(std::move(fireFilteredAction))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(WindowMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &ActionFilter::timerFired);
}

void ActionFilter::controlDidChange()
{
    // Returning without restarting the timer keeps a steady stream of changes from pushing the
    // report back.
    if (m_pending)
        return;
    m_pending = true;
    m_timer.start();
}

void ActionFilter::timerFired()
{
    // The report may delete the control, and this filter with it.
    const QPointer<ActionFilter> self(this);
    if (m_fireFilteredAction)
        m_fireFilteredAction();
    if (self)
        m_pending = false;
}
