#pragma once

#include "schedules/Action.h"

#include <QString>

#include <bit>

// A set of weekdays as an integer 0..127, one bit per day: Monday 64, Tuesday 32,
// Wednesday 16, Thursday 8, Friday 4, Saturday 2, Sunday 1 (the bits of
// "GCSelectedWeekday"). Chart events keep it as three-digit decimal text ("064").
namespace WeekdayMask {

inline constexpr int Monday = 64;
inline constexpr int Sunday = 1;
inline constexpr int EveryDay = 127;

// The days ticked in the schedule's "mon" .. "sun" flags (an absent flag is not ticked).
int ofAction(const Action &action);
// The same days one day later, for what happens after midnight: Sunday moves to Monday.
int shiftedOfAction(const Action &action);
// The days on which the scheduler carries out `part` of the schedule: its own days,
// or the days after them for the switch-off of a kind that also switches on when the
// schedule crosses midnight. A kind that uses only its off time keeps its own days,
// whatever its unused on time says.
int firingDays(const Action &action, Action::Part part);
// "%03d": 064 for Monday alone, 127 for every day.
QString text(int mask);
// Text read back as a decimal number; anything else (or out of range) is no day.
int fromText(const QString &text);

// Whether `bit` names exactly one day.
constexpr bool isDay(int bit)
{
    return bit >= Sunday && bit <= Monday && (bit & (bit - 1)) == 0;
}
// The day after, and the day before; Monday follows Sunday.
constexpr int dayAfter(int bit)
{
    return bit < 2 ? Monday : bit >> 1;
}
constexpr int dayBefore(int bit)
{
    return 2 * bit <= Monday ? 2 * bit : Sunday;
}

// The bit of a weekday numbered Monday 1 .. Sunday 7 (QDate::dayOfWeek()), and back.
constexpr int ofWeekday(int day)
{
    return day >= 1 && day <= 7 ? Monday >> (day - 1) : 0;
}
constexpr int dayOfWeek(int bit)
{
    return isDay(bit) ? 7 - std::countr_zero(static_cast<unsigned>(bit)) : 0;
}

} // namespace WeekdayMask
