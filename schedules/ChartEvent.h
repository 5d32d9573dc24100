#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class Action;

// One thing a schedule does to one lamp at one minute, as the timeline chart shows
// it. A value the schedule lacks is absent here too.
struct ChartEvent
{
    // The target's title; "lamp: " and the label for a lamp taken from a group or preset.
    std::optional<QString> lamp;
    // The lamp the event belongs to: the chart's row.
    std::optional<QString> lampID;
    bool group = false;
    std::optional<bool> preset;
    // 1 switch on, 2 switch off, 3 colour change, 5 false dawn, 6 false dusk, 8 effect start.
    int action = 0;
    // Minute of the day.
    int time = 0;
    // The days on which it happens, as WeekdayMask text.
    QString weekdays;
    std::optional<double> brightness;
    // 255 full colour, 0 white.
    std::optional<double> saturation;
    std::optional<double> colour;
    std::optional<bool> colourBrightness;
    std::optional<QString> effectID;
    // The stored schedule the event comes from (never the per-lamp copy made from it).
    std::shared_ptr<Action> object;

    bool happensOn(int dayBit) const;
    bool hasAllColourValues() const { return brightness && saturation && colour; }
};

// One lamp's events in ascending time.
struct ChartRow
{
    QString lampID;
    QList<ChartEvent> events;
};

// The per-lamp event table behind the chart, one row per lamp.
using RenderedEvents = QList<ChartRow>;

using ActionPtrList = QList<std::shared_ptr<Action>>;

namespace ChartEvents {

// The events of `schedule` given its per-lamp elements, in element order, on the
// minutes and days on which the scheduler carries them out. Start times come from the
// elements' on times and end times from their off times (their varied ones when the
// schedule varies); a preset's lamps, those it switches off included, change at its
// on time. An event whose time does not read is left out. The switch-off of a schedule
// that switches on and crosses midnight falls on its days shifted by one.
QList<ChartEvent> eventsOf(const std::shared_ptr<Action> &schedule, const ActionPtrList &elements);

// The table of `events`: sorted by time (events of one time keep their order), events
// of groups and those without a lamp left out, the rows in order of their title and
// then lamp identifier. Nothing when no event is left.
std::optional<RenderedEvents> table(QList<ChartEvent> events);

// A row's title: its first event's "lamp" text without the "lamp: " prefix.
QString titleOf(const ChartRow &row);

} // namespace ChartEvents
