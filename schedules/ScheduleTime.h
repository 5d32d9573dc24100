#pragma once

#include <QString>

#include <optional>

// Schedule times are texts of hours, ":" and minutes in local 24-hour time ("07:05").
namespace ScheduleTime {

inline constexpr int MinutesPerDay = 24 * 60;

// The minute of the day (hours × 60 + minutes) of a time text: the text must split at
// ":" into at least two parts, whose leading numbers are the hour and the minute (no
// number reads as 0). Nothing for any other text, and nothing when the result lies
// outside the day (0..1439), as a hand-edited "-1:30" or "25:00" would.
std::optional<int> minuteOfDay(const QString &text);

// A time as the user types it, checked and written "HH:MM": "0730" (four characters
// without ":" or ".") reads as 07:30, "7.5" as 07:05; the hour must lie in 0..23 and the
// minute in 0..59, where a part without a leading number reads as 0 ("ab:cd" is
// 00:00). Nothing for any other text.
std::optional<QString> validated(const QString &text);
// Why validated() refuses `text`, in words for the user ("the hour must be 0 to 23");
// empty when it accepts it.
QString refusal(const QString &text);

// "HH:MM", two digits each.
QString format(int hour, int minute);

} // namespace ScheduleTime
