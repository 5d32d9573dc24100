#pragma once

#include "schedules/ScheduleClock.h"

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

// Tells when the computer has woken from sleep. With a system bus, from logind's
// PrepareForSleep(false); without one, from a jump of the wall clock against the
// clock's awake time, checked twice a minute (a clock set by hand reads as a wake too,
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

    // One check of the clocks (the timer's, or a test's).
    void checkClocks();

    static constexpr int CheckIntervalMs = 30 * 1000;

Q_SIGNALS:
    void woke();

private Q_SLOTS:
    void prepareForSleep(bool sleeping);

private:
    const ScheduleClock &m_clock;
    bool m_watchesLogind = false;
    QTimer m_checkTimer;
    ClockDrift m_drift;
};
