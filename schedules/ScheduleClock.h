#pragma once

#include <QDateTime>
#include <QTimeZone>

#include <chrono>

// Where the scheduler reads the time: the current instant and the zone that makes it
// local time, and a clock that stands still while the computer sleeps, against which
// a jump of the wall clock shows a sleep. Tests hand in a clock they move themselves.
class ScheduleClock
{
public:
    virtual ~ScheduleClock() = default;
    virtual QDateTime now() const = 0;
    virtual QTimeZone timeZone() const = 0;
    // Milliseconds since some fixed start, counted only while the computer is awake.
    virtual qint64 awakeMSecs() const = 0;
};

// The computer's clock and its time zone, read anew at every call; UTC when the
// system names no zone that can be read. The awake clock is the monotonic clock that
// the event loop's timers run on, which stops while the computer sleeps.
class SystemScheduleClock final : public ScheduleClock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    qint64 awakeMSecs() const override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    QTimeZone timeZone() const override
    {
        const QTimeZone zone = QTimeZone::systemTimeZone();
        return zone.isValid() ? zone : QTimeZone::utc();
    }
};

// How far the wall clock has run ahead of the awake clock since the last look: about
// nothing while the computer is awake, however busy; the length of a sleep (or of a
// jump of a clock set on) after one; negative after a clock set back.
class ClockDrift final
{
public:
    // The drift that counts as a sleep or a clock set anew; less is the clocks' own
    // wander (a time service slewing the wall clock).
    static constexpr qint64 JumpThresholdMs = 60 * 1000;

    // Milliseconds since the previous call; 0 at the first.
    qint64 sinceLastLook(const ScheduleClock &clock)
    {
        const qint64 wall = clock.now().toMSecsSinceEpoch();
        const qint64 awake = clock.awakeMSecs();
        const qint64 drift = m_looked ? (wall - m_wall) - (awake - m_awake) : 0;
        m_looked = true;
        m_wall = wall;
        m_awake = awake;
        return drift;
    }

private:
    bool m_looked = false;
    qint64 m_wall = 0;
    qint64 m_awake = 0;
};
