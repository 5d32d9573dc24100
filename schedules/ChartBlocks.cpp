/*
 * Works out the spans in which one lamp is lit. blocksForRow() seeds a RowWalk with the block that
 * carriedOver() finds open at the first midnight, feeds it the events of the shown days one day
 * after another, and lets finish() close what is still open. Afterwards a first block that lacks a
 * colour value is completed from the walk's last colour or the strip settings. The walk takes
 * events as they come, so row.events has to be in time order within a day for the spans to be
 * right.
 */
#include "schedules/ChartBlocks.h"

#include "engine/RecordKeys.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "schedules/WeekdayMask.h"

using namespace Qt::StringLiterals;

QString ChartBlockData::describe() const
{
    QString text = u"{from %1 to %2"_s.arg(from).arg(to);
    const auto add = [&text](const QString &key, const std::optional<double> &value) {
        if (value)
            text += u" %1 %2"_s.arg(key).arg(*value);
    };
    add(u"colour"_s, colour);
    add(u"saturation"_s, saturation);
    add(u"brightness"_s, brightness);
    if (effectID)
        text += u" effectID "_s + *effectID;
    return text + u'}';
}

namespace ChartBlocks {

namespace {

struct Colour
{
    std::optional<double> colour;
    std::optional<double> saturation;
    std::optional<double> brightness;
};

// Overwrites the three values together: one that is absent in the source is cleared in the block.
void give(ChartBlockData &block, const Colour &colour)
{
    block.colour = colour.colour;
    block.saturation = colour.saturation;
    block.brightness = colour.brightness;
}

Colour colourOf(const ChartEvent &event)
{
    return {event.colour, event.saturation, event.brightness};
}

// The block open at midnight before the first shown day: the last switch-on, dawn or
// effect start of the day before that no switch-off followed, in the colour or effect
// the latest of them brought.
std::optional<ChartBlockData> carriedOver(const ChartRow &row, int dayBefore)
{
    std::optional<ChartBlockData> block;
    bool given = false;
    Colour colour;
    std::optional<QString> effectID;
    // Read from late to early. An older start replaces the block, so its fromAction ends as the
    // earliest start after the last switch-off, while the look comes from the latest start that
    // has one: coloured starts at 18:00 and 20:00 give the 18:00 schedule in the 20:00 colour.
    for (auto it = row.events.crbegin(); it != row.events.crend(); ++it) {
        const ChartEvent &event = *it;
        if (!event.happensOn(dayBefore))
            continue;
        if (event.action == 2)
            break;
        if (event.action != 1 && event.action != 5 && event.action != 8)
            continue;
        block = ChartBlockData{};
        block->from = 0.0;
        block->fromAction = event.object;
        if (!given) {
            if (event.colourBrightness.value_or(false)) {
                colour = colourOf(event);
                given = true;
            } else if (event.effectID) {
                effectID = event.effectID;
                given = true;
            }
        }
    }
    if (block) {
        give(*block, colour);
        block->effectID = effectID;
    }
    return block;
}

// Builds the row's blocks; at most one is open at a time.
class RowWalk
{
public:
    explicit RowWalk(std::optional<ChartBlockData> open) : m_open(std::move(open)) {}

    void event(const ChartEvent &event, double hour)
    {
        switch (event.action) {
        case 1:
        case 5: {
            // A plain switch-on changes nothing on a lit lamp, but one with a full colour splits
            // the span: 18:00 plain and 20:00 coloured give a block from 18 to 20 and a new one
            // from 20.
            const bool colours = event.colourBrightness.value_or(false) && event.hasAllColourValues();
            if (m_open && !colours)
                return;
            if (m_open)
                close(hour, m_open->fromAction);
            openAt(hour, event);
            if (colours)
                giveColour(event);
            return;
        }
        case 2:
        case 6:
            if (m_open)
                close(hour, event.object);
            return;
        case 3:
            // A colour change does not light a dark lamp.
            if (!m_open)
                return;
            close(hour, m_open->fromAction);
            openAt(hour, event);
            if (event.hasAllColourValues())
                giveColour(event);
            return;
        case 8:
            if (m_open)
                return;
            openAt(hour, event);
            m_open->effectID = event.effectID;
            return;
        default:
            return;
        }
    }

    ChartBlockList finish(double endHour)
    {
        if (m_open)
            close(endHour, m_open->fromAction);
        return std::move(m_closed);
    }

    const std::optional<Colour> &lastColour() const { return m_lastColour; }

private:
    // Replaces whatever is open, so a caller has to close the previous block first or its span is
    // lost.
    void openAt(double hour, const ChartEvent &event)
    {
        m_open = ChartBlockData{};
        m_open->from = hour;
        m_open->fromAction = event.object;
    }
    // The schedule is taken by value because callers pass m_open->fromAction, which must stay in
    // the block while it is also moved into toAction.
    void close(double hour, std::shared_ptr<Action> toAction)
    {
        m_open->to = hour;
        m_open->toAction = std::move(toAction);
        m_closed.append(std::move(*m_open));
        m_open.reset();
    }
    void giveColour(const ChartEvent &event)
    {
        m_lastColour = colourOf(event);
        give(*m_open, *m_lastColour);
    }

    std::optional<ChartBlockData> m_open;
    ChartBlockList m_closed;
    // Set by giveColour() alone, whose callers have checked that the three values are present; a
    // colour carried over from the day before does not count.
    std::optional<Colour> m_lastColour;
};

} // namespace

Period periodFromSettings(const PlistValue &showWeek, const PlistValue &selectedWeekday)
{
    const qint64 day = selectedWeekday.toInteger();
    return {showWeek.toBool(), WeekdayMask::isDay(static_cast<int>(day)) ? static_cast<int>(day) : WeekdayMask::Monday};
}

Period periodFromSettings(const UserDefaults &defaults)
{
    return periodFromSettings(defaults.value(ShowWeekKey), defaults.value(SelectedWeekdayKey));
}

ChartBlockList blocksForRow(const ChartRow &row, const Period &period, const StripSettingsLookup &stripSettings)
{
    RowWalk walk(carriedOver(row, WeekdayMask::dayBefore(period.firstDay)));
    const int days = period.week ? 7 : 1;
    int day = period.firstDay;
    for (int d = 0; d < days; ++d, day = WeekdayMask::dayAfter(day)) {
        logLine(LogLevel::Packet, u"inside while loop E"_s);
        for (const ChartEvent &event : row.events) {
            // Minutes of the day become hours from the left edge: 1110 on the third day (d = 2) is
            // 18.5 + 48 = 66.5.
            if (event.happensOn(day))
                walk.event(event, event.time / 60.0 + 24.0 * d);
        }
    }
    ChartBlockList blocks = walk.finish(period.hours());

    if (blocks.isEmpty() || blocks.first().hasAllColourValues())
        return blocks;
    // An effect block can come here too, as it opens without colour values, and may then carry a
    // colour beside its effectID.
    ChartBlockData &first = blocks.first();
    if (const auto &last = walk.lastColour()) {
        give(first, *last);
    } else if (const auto settings = stripSettings ? stripSettings(row.lampID) : std::nullopt) {
        // The strips keep whiteness where the chart wants saturation.
        const PlistValue colour = settings->value(RecordKeys::colourKey);
        const PlistValue brightness = settings->value(RecordKeys::brightnessKey);
        const PlistValue whiteness = settings->value(RecordKeys::saturationKey);
        // A value the strip lacks leaves the block's own in place. Whiteness 55 becomes saturation
        // 200.
        if (!colour.isNull())
            first.colour = colour.toReal();
        if (!brightness.isNull())
            first.brightness = brightness.toReal();
        if (!whiteness.isNull())
            first.saturation = 255.0 - whiteness.toReal();
    }
    return blocks;
}

} // namespace ChartBlocks
