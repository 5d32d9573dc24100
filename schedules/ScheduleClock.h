#pragma once

#include <QDateTime>
#include <QTimeZone>

// Where the scheduler reads the time: the current instant and the zone that makes it
// local time. Tests hand in a clock they move themselves.
class ScheduleClock
{
public:
    virtual ~ScheduleClock() = default;
    virtual QDateTime now() const = 0;
    virtual QTimeZone timeZone() const = 0;
};

// The computer's clock and its time zone, read anew at every call; UTC when the
// system names no zone that can be read.
class SystemScheduleClock final : public ScheduleClock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    QTimeZone timeZone() const override
    {
        const QTimeZone zone = QTimeZone::systemTimeZone();
        return zone.isValid() ? zone : QTimeZone::utc();
    }
};
