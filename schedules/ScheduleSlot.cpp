#include "schedules/ScheduleSlot.h"

#include <QList>
#include <QTime>

#include <algorithm>

ScheduleSlot ScheduleSlot::containing(const QDateTime &now, const QTimeZone &zone)
{
    const QDateTime local = now.toTimeZone(zone);
    const QTime time = local.time();
    return {local.date(), time.hour() * 60 + time.minute()};
}

std::optional<QDateTime> ScheduleSlot::start(const QTimeZone &zone, const QDateTime &notBefore) const
{
    const QTime time(minute / 60, minute % 60);
    // The wall time read as if it were UTC; each offset the zone uses around that day
    // turns it into a candidate instant, which counts when the zone shows the wall time
    // at it.
    const QDateTime asUtc(date, time, Qt::UTC);
    QList<QDateTime> occurrences;
    for (const qint64 days : {-1, 0, 1}) {
        const int offset = zone.offsetFromUtc(asUtc.addDays(days));
        const QDateTime candidate = asUtc.addSecs(-offset);
        const QDateTime shown = candidate.toTimeZone(zone);
        if (shown.date() == date && shown.time() == time && !occurrences.contains(candidate))
            occurrences.append(candidate);
    }
    std::sort(occurrences.begin(), occurrences.end());
    for (const QDateTime &occurrence : std::as_const(occurrences)) {
        if (occurrence >= notBefore)
            return occurrence;
    }
    if (!occurrences.isEmpty())
        return std::nullopt;

    // A skipped minute: the change itself, the first instant after it.
    const QDateTime before = asUtc.addSecs(-zone.offsetFromUtc(asUtc.addDays(-1)));
    const QTimeZone::OffsetData change = zone.previousTransition(before);
    if (!change.atUtc.isValid())
        return std::nullopt;
    const QDateTime end = change.atUtc.toUTC();
    return end >= notBefore ? std::optional<QDateTime>(end) : std::nullopt;
}
