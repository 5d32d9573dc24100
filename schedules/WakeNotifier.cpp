#include "schedules/WakeNotifier.h"

#include "foundation/Log.h"
#include "schedules/ScheduleClock.h"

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
    m_elapsed.start();
    m_monotonic = [this] { return m_elapsed.elapsed(); };
    resetClocks();
    m_checkTimer.setInterval(CheckIntervalMs);
    connect(&m_checkTimer, &QTimer::timeout, this, &WakeNotifier::checkClocks);
    m_checkTimer.start();
}

void WakeNotifier::setMonotonicClock(std::function<qint64()> clock)
{
    m_monotonic = std::move(clock);
    resetClocks();
}

void WakeNotifier::resetClocks()
{
    m_lastMonotonic = m_monotonic ? m_monotonic() : 0;
    m_lastWall = m_clock.now().toMSecsSinceEpoch();
}

void WakeNotifier::checkClocks()
{
    if (!m_monotonic)
        return;
    const qint64 monotonic = m_monotonic();
    const qint64 wall = m_clock.now().toMSecsSinceEpoch();
    const qint64 drift = (wall - m_lastWall) - (monotonic - m_lastMonotonic);
    m_lastMonotonic = monotonic;
    m_lastWall = wall;
    if (drift > JumpThresholdMs || drift < -JumpThresholdMs)
        Q_EMIT woke();
}

void WakeNotifier::prepareForSleep(bool sleeping)
{
    if (!sleeping)
        Q_EMIT woke();
}
