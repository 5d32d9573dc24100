/*
 * Turns schedule times from text into numbers and back, with two readings of different strictness.
 * minuteOfDay() reads a text into a minute of the day, while validated() and refusal() both go
 * through readTyped(), so a typed text is refused exactly when there is a reason to show. Nothing
 * here keeps state between calls.
 */
#include "schedules/ScheduleTime.h"

#include "foundation/PlistValue.h"

#include <QStringList>

namespace ScheduleTime {

std::optional<int> minuteOfDay(const QString &text)
{
    const QStringList parts = text.split(u':');
    if (parts.size() < 2)
        return std::nullopt;
    // Each part is bounded first, so that a hand-edited huge number cannot overflow.
    const qint64 hour = integerFromText(parts[0]);
    const qint64 minute = integerFromText(parts[1]);
    // The minute part may exceed 59, since only the sum has to fall within the day: "1:75" gives 1
    // × 60 + 75 = 135.
    if (hour < 0 || hour >= 24 || minute < 0 || minute >= MinutesPerDay)
        return std::nullopt;
    const qint64 result = hour * 60 + minute;
    // "23:60" passes the bounds above but gives 1440, one past the last minute of the day.
    if (result >= MinutesPerDay)
        return std::nullopt;
    return static_cast<int>(result);
}

namespace {

struct Typed
{
    qint64 hour = 0;
    qint64 minute = 0;
    bool hourInRange() const { return hour >= 0 && hour <= 23; }
    bool minuteInRange() const { return minute >= 0 && minute <= 59; }
};

// The hour and minute a typed time names, in range or not; nothing when it has no
// form of a time at all.
std::optional<Typed> readTyped(const QString &text)
{
    QString time = text;
    const bool hasDot = time.contains(u'.');
    if (!hasDot && !time.contains(u':')) {
        // Only four characters give the colon a fixed place: "0730" becomes "07:30", while "730"
        // is refused.
        if (time.size() != 4)
            return std::nullopt;
        time.insert(2, u':');
    }
    // A dot wins over a colon, and parts after the second are ignored: "7.30.15" gives 7 and 30.
    const QStringList parts = time.split(hasDot ? u'.' : u':');
    if (parts.size() < 2)
        return std::nullopt;
    return Typed{integerFromText(parts[0]), integerFromText(parts[1])};
}

} // namespace

std::optional<QString> validated(const QString &text)
{
    const std::optional<Typed> typed = readTyped(text);
    if (!typed || !typed->hourInRange() || !typed->minuteInRange())
        return std::nullopt;
    return format(static_cast<int>(typed->hour), static_cast<int>(typed->minute));
}

QString refusal(const QString &text)
{
    const std::optional<Typed> typed = readTyped(text);
    if (!typed)
        return QStringLiteral("type hours and minutes, as 07:30, 0730 or 7.30");
    if (!typed->hourInRange() && !typed->minuteInRange())
        return QStringLiteral("the hour must be 0 to 23 and the minute 0 to 59");
    if (!typed->hourInRange())
        return QStringLiteral("the hour must be 0 to 23");
    if (!typed->minuteInRange())
        return QStringLiteral("the minute must be 0 to 59");
    return {};
}

QString format(int hour, int minute)
{
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QChar(u'0')).arg(minute, 2, 10, QChar(u'0'));
}

} // namespace ScheduleTime
