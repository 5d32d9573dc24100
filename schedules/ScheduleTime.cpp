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
    if (hour < 0 || hour >= 24 || minute < 0 || minute >= MinutesPerDay)
        return std::nullopt;
    const qint64 result = hour * 60 + minute;
    if (result >= MinutesPerDay)
        return std::nullopt;
    return static_cast<int>(result);
}

std::optional<QString> validated(const QString &text)
{
    QString time = text;
    const bool hasDot = time.contains(u'.');
    if (!hasDot && !time.contains(u':')) {
        if (time.size() != 4)
            return std::nullopt;
        time.insert(2, u':');
    }
    const QStringList parts = time.split(hasDot ? u'.' : u':');
    if (parts.size() < 2)
        return std::nullopt;
    const qint64 hour = integerFromText(parts[0]);
    const qint64 minute = integerFromText(parts[1]);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    return format(static_cast<int>(hour), static_cast<int>(minute));
}

QString format(int hour, int minute)
{
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QChar(u'0')).arg(minute, 2, 10, QChar(u'0'));
}

} // namespace ScheduleTime
