#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <compare>
#include <optional>

// One minute of one local date: when a schedule time is due.
struct ScheduleSlot
{
    QDate date;
    int minute = 0; // of the day, 0..1439

    // The slot `now` lies in, in `zone`.
    static ScheduleSlot containing(const QDateTime &now, const QTimeZone &zone);

    // The first instant, not before `notBefore`, at which the clock of `zone` shows this
    // slot's minute: normally the one such instant; in the hour that a change of
    // daylight-saving time repeats, the earlier one that is not before `notBefore`; in
    // the hour that a change skips, the end of the skipped hour. Nothing when every
    // such instant lies before `notBefore`.
    std::optional<QDateTime> start(const QTimeZone &zone, const QDateTime &notBefore) const;

    friend bool operator==(const ScheduleSlot &a, const ScheduleSlot &b) = default;
    friend std::strong_ordering operator<=>(const ScheduleSlot &a, const ScheduleSlot &b)
    {
        if (const auto byDate = a.date.toJulianDay() <=> b.date.toJulianDay(); byDate != 0)
            return byDate;
        return a.minute <=> b.minute;
    }
};
