/*
 * Emits woke() from one of two sources, chosen once in the constructor: logind's signal, or a
 * timer that compares the clocks. The timer is started only when the logind subscription fails.
 */
#include "schedules/WakeNotifier.h"

#include "foundation/Log.h"

using namespace Qt::StringLiterals;

WakeNotifier::WakeNotifier(const QDBusConnection &bus, const ScheduleClock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
    QDBusConnection connection = bus;
    if (connection.isConnected()) {
        m_watchesLogind = connection.connect(u"org.freedesktop.login1"_s, u"/org/freedesktop/login1"_s,
                                             u"org.freedesktop.login1.Manager"_s, u"PrepareForSleep"_s, this,
                                             SLOT(prepareForSleep(bool)));
    }
    if (m_watchesLogind)
        return;
    logLine(LogLevel::Detailed, u"no logind on a system bus: wakes are told by the wall clock jumping"_s);
    // The result is dropped: this first look is there so that the timer's first check measures
    // from now.
    m_drift.sinceLastLook(m_clock);
    m_checkTimer.setInterval(CheckIntervalMs);
    connect(&m_checkTimer, &QTimer::timeout, this, &WakeNotifier::checkClocks);
    m_checkTimer.start();
}

void WakeNotifier::checkClocks()
{
    const qint64 drift = m_drift.sinceLastLook(m_clock);
    // Either direction counts, so a wall clock set back is reported as well as one that leapt
    // ahead.
    if (drift > ClockDrift::JumpThresholdMs || drift < -ClockDrift::JumpThresholdMs)
        Q_EMIT woke();
}

void WakeNotifier::prepareForSleep(bool sleeping)
{
    // logind sends true before going to sleep and false after waking.
    if (!sleeping)
        Q_EMIT woke();
}
