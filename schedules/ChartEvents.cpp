/*
 * Turns a schedule and its per-lamp elements into timed chart events and arranges them as one row
 * per lamp. eventsOf() works out the time keys and days once on the schedule, then derives each
 * element's events from its kind, with baseEvent() copying over what the element holds. table()
 * takes a list of such events, sorts it by time, spreads it over rows and sorts the rows by
 * titleOf(). The sort by time has to come before the spreading, because rows keep the order in
 * which events reach them and titleOf() reads a row's first event.
 */
#include "schedules/Action.h"
#include "schedules/ActionKind.h"
#include "schedules/ChartEvent.h"
#include "schedules/ScheduleTime.h"
#include "schedules/WeekdayMask.h"

#include <algorithm>

using namespace Qt::StringLiterals;

bool ChartEvent::happensOn(int dayBit) const
{
    return (WeekdayMask::fromText(weekdays) & dayBit) != 0;
}

namespace ChartEvents {

namespace {

const QString LampPrefix = u"lamp: "_s;

// A missing value becomes nullopt rather than 0, so that hasAllColourValues() can tell a lamp
// stored with brightness 0 from one with no brightness at all.
std::optional<double> realFor(const Action &element, const QString &key)
{
    const PlistValue value = element.objectForKey(key);
    return value.isNull() ? std::nullopt : std::optional<double>(value.toReal());
}

std::optional<bool> boolFor(const Action &element, const QString &key)
{
    const PlistValue value = element.objectForKey(key);
    return value.isNull() ? std::nullopt : std::optional<bool>(value.toBool());
}

std::optional<QString> stringFor(const Action &element, const QString &key)
{
    const PlistValue value = element.objectForKey(key);
    return value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
}

// What every event of an element carries.
ChartEvent baseEvent(const std::shared_ptr<Action> &schedule, const Action &element, int code)
{
    ChartEvent event;
    event.lamp = stringFor(element, ActionKeys::Lamp);
    event.lampID = stringFor(element, ActionKeys::LampID);
    event.group = element.objectForKey(ActionKeys::Group).toBool();
    event.brightness = realFor(element, ActionKeys::Brightness);
    event.saturation = realFor(element, ActionKeys::Saturation);
    event.colour = realFor(element, ActionKeys::Colour);
    event.action = code;
    event.object = schedule;
    // An effect start carries its effect's ID and leaves preset and colourBrightness absent; the
    // other codes do the reverse.
    if (code == 8) {
        event.effectID = stringFor(element, ActionKeys::EffectID);
    } else {
        event.preset = boolFor(element, ActionKeys::Preset);
        event.colourBrightness = boolFor(element, ActionKeys::ColourBrightness);
    }
    return event;
}

} // namespace

QList<ChartEvent> eventsOf(const std::shared_ptr<Action> &schedule, const ActionPtrList &elements)
{
    const bool varied = schedule->objectForKey(ActionKeys::Vary).toBool();
    const QString &startKey = varied ? ActionKeys::RandomisedOnTime : ActionKeys::OnTime;
    const QString &endKey = varied ? ActionKeys::RandomisedOffTime : ActionKeys::OffTime;
    // The days are the scheduler's own, worked out on the schedule, not its elements.
    const QString startDays = WeekdayMask::text(WeekdayMask::firingDays(*schedule, Action::Part::Start));
    const QString endDays = WeekdayMask::text(WeekdayMask::firingDays(*schedule, Action::Part::End));
    // A preset is recalled whole at the on time: the lamps it switches off go off then too.
    const bool preset = schedule->kind() == static_cast<int>(ActionKind::Preset);

    QList<ChartEvent> events;
    for (const auto &element : elements) {
        // Adds one event, or none if its time cannot be read. For a preset the part is overridden:
        // with on time 18:30 and off time 23:00, an element of kind 2 gives a switch-off at minute
        // 1110 on the start days, not at 1380.
        const auto add = [&](int code, Action::Part part) {
            const bool atStart = preset || part == Action::Part::Start;
            const auto minute = ScheduleTime::minuteOfDay(element->objectForKey(atStart ? startKey : endKey).toString());
            if (!minute)
                return;
            ChartEvent event = baseEvent(schedule, *element, code);
            event.time = *minute;
            event.weekdays = atStart ? startDays : endDays;
            events.append(std::move(event));
        };
        const qint64 kind = element->objectForKey(ActionKeys::Kind).toInteger();
        switch (kind) {
        // A plain on/off element is the one kind with two events: 18:30 to 23:00 gives code 1 at
        // minute 1110 and code 2 at minute 1380. The other kinds handled here pass their own
        // number on as the code.
        case 0:
            add(1, Action::Part::Start);
            add(2, Action::Part::End);
            break;
        case 1:
        case 3:
        case 5:
        case 8:
            add(static_cast<int>(kind), Action::Part::Start);
            break;
        case 2:
        case 6:
            add(static_cast<int>(kind), Action::Part::End);
            break;
        default:
            break;
        }
    }
    return events;
}

std::optional<RenderedEvents> table(QList<ChartEvent> events)
{
    std::stable_sort(events.begin(), events.end(),
                     [](const ChartEvent &a, const ChartEvent &b) { return a.time < b.time; });
    RenderedEvents rows;
    // Maps a lamp to its row's index. An index stays right while rows grows; a pointer to a row
    // would not survive a reallocation.
    QHash<QString, qsizetype> rowOf;
    for (ChartEvent &event : events) {
        if (event.group || !event.lampID)
            continue;
        auto found = rowOf.constFind(*event.lampID);
        if (found == rowOf.cend()) {
            // The size before the append is the index the new row is about to get.
            found = rowOf.insert(*event.lampID, rows.size());
            rows.append({*event.lampID, {}});
        }
        rows[*found].events.append(std::move(event));
    }
    if (rows.isEmpty())
        return std::nullopt;
    // Titles are compared without regard to case. Two lamps with the same title fall back to their
    // identifiers, which differ between rows, so the order is the same at each rebuild.
    std::stable_sort(rows.begin(), rows.end(), [](const ChartRow &a, const ChartRow &b) {
        const int byTitle = QString::compare(titleOf(a), titleOf(b), Qt::CaseInsensitive);
        return byTitle != 0 ? byTitle < 0 : a.lampID < b.lampID;
    });
    return rows;
}

QString titleOf(const ChartRow &row)
{
    if (row.events.isEmpty())
        return {};
    const QString lamp = row.events.first().lamp.value_or(QString());
    // "lamp: Hall" becomes "Hall". A text that is nothing but the prefix is kept whole, so that
    // the title does not end up empty.
    return lamp.startsWith(LampPrefix) && lamp.size() > LampPrefix.size() ? lamp.mid(LampPrefix.size()) : lamp;
}

} // namespace ChartEvents
