#pragma once

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

class ScheduleClock;

// Tells when the computer has woken from sleep. With a system bus, from logind's
// PrepareForSleep(false); without one, from a jump of the wall clock against a
// monotonic clock, checked twice a minute (a clock set by hand reads as a wake too,
// which is what the scheduler needs: its aim is then stale either way).
class WakeNotifier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WakeNotifier)

public:
    // Watches `bus` (the system bus in the application) when it is connected, else the
    // clocks. `clock` must outlive this object.
    WakeNotifier(const QDBusConnection &bus, const ScheduleClock &clock, QObject *parent = nullptr);

    bool watchesLogind() const { return m_watchesLogind; }

    // For tests: the monotonic clock in milliseconds; and one check of the clocks.
    void setMonotonicClock(std::function<qint64()> clock);
    void checkClocks();

    // How far the two clocks may drift apart between checks before it counts as a wake.
    static constexpr qint64 JumpThresholdMs = 60 * 1000;
    static constexpr int CheckIntervalMs = 30 * 1000;

Q_SIGNALS:
    void woke();

private Q_SLOTS:
    void prepareForSleep(bool sleeping);

private:
    void resetClocks();

    const ScheduleClock &m_clock;
    bool m_watchesLogind = false;
    QTimer m_checkTimer;
    QElapsedTimer m_elapsed;
    std::function<qint64()> m_monotonic;
    qint64 m_lastMonotonic = 0;
    qint64 m_lastWall = 0;
};
