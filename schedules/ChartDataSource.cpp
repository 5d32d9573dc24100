/*
 * Supplies the timeline chart with rows, titles and blocks. getRenderedEvents() breaks the enabled
 * schedules down to one per lamp, has ChartEvents turn them into a table and keeps it; the row
 * count, titles and blocks are all read from that table. The shown period is not part of it but is
 * read from the settings on request, so switching between day and week needs no rebuild. Group
 * members and presets are part of it, as they stood when it was built, until the list's signal or
 * clearRenderedEvents() drops it.
 */
#include "schedules/ChartDataSource.h"

#include "engine/RecordKeys.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "presets/PresetRecord.h"
#include "schedules/Action.h"
#include "schedules/ChartBlocks.h"
#include "schedules/ScheduleLampDirectory.h"
#include "schedules/ScheduleList.h"
#include "schedules/WeekdayMask.h"
#include "schedules/qvGanttChart.h"
#include "schedules/qvGanttChartBlock.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

const QString LampTitle = u"lamp: %1"_s;

// What a per-lamp copy of a group schedule takes from it.
const std::array<QString, 13> GroupCopiedKeys{
    ActionKeys::Kind,       ActionKeys::Brightness,        ActionKeys::Colour,    ActionKeys::Saturation,
    ActionKeys::RandomisedOnTime, ActionKeys::RandomisedOffTime, ActionKeys::OffTime, ActionKeys::OnTime,
    ActionKeys::ColourBrightness, ActionKeys::Name,         ActionKeys::Vary,      ActionKeys::Enabled,
    ActionKeys::LinkSunriseSunset};
// What a per-lamp copy of a preset schedule takes from it.
const std::array<QString, 8> PresetCopiedKeys{ActionKeys::RandomisedOnTime, ActionKeys::OffTime,
                                              ActionKeys::RandomisedOffTime, ActionKeys::OnTime,
                                              ActionKeys::Name,             ActionKeys::Vary,
                                              ActionKeys::Enabled,          ActionKeys::LinkSunriseSunset};

// Reads the raw record rather than objectForKey(), so copying makes no new draw of the varied
// times. A null value is ignored by setObjectForKey(), and the copy then keeps what it already
// held under that key.
template <std::size_t N> void copyKeys(const PlistDict &from, Action &to, const std::array<QString, N> &keys)
{
    for (const QString &key : keys)
        to.setObjectForKey(from.value(key), key);
    for (const QString &day : ActionKeys::Weekdays)
        to.setObjectForKey(from.value(day), day);
}

} // namespace

ChartDataSource::ChartDataSource(const ScheduleList &list, const UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_list(list)
    , m_defaults(defaults)
{
    // The table is dropped here and rebuilt on the next request, so several changes in a row cost
    // one rebuild.
    connect(&list, &ScheduleList::actionsChanged, this, &ChartDataSource::clearRenderedEvents);
}

ChartDataSource::~ChartDataSource() = default;

QString ChartDataSource::getBinaryForWeekdays(const Action &action)
{
    return WeekdayMask::text(WeekdayMask::ofAction(action));
}

QString ChartDataSource::getShiftedBinaryForWeekdays(const Action &action)
{
    return WeekdayMask::text(WeekdayMask::shiftedOfAction(action));
}

bool ChartDataSource::actionCrossesMidnight(const Action &action)
{
    return action.crossesMidnight();
}

// The group flag is looked at first, so a record with both flags counts as a group. A one-lamp
// schedule comes back as the same object even when it is disabled, while a disabled group or
// preset gives an empty list.
ChartDataSource::ActionList ChartDataSource::breakDownActionForRendering(const std::shared_ptr<Action> &action) const
{
    const bool group = action->objectForKey(ActionKeys::Group).toBool();
    const bool preset = action->objectForKey(ActionKeys::Preset).toBool();
    if (!group && !preset)
        return {action};
    if (!action->isEnabled())
        return {};
    return group ? membersOfGroup(action) : lampsOfPreset(action);
}

ChartDataSource::ActionList ChartDataSource::membersOfGroup(const std::shared_ptr<Action> &action) const
{
    if (!m_lampDirectory)
        return {};
    const auto members = m_lampDirectory->lightsArrayForGroup(action->objectForKey(ActionKeys::LampID).toString());
    if (!members)
        return {};
    const PlistDict source = action->getDictionary();
    ActionList elements;
    for (const PlistValue &value : members->values()) {
        const PlistDict lamp = value.toDict();
        auto element = m_list.newAction();
        element->setObjectForKey(lamp.value(RecordKeys::idKey), ActionKeys::LampID);
        element->setObjectForKey(LampTitle.arg(lamp.string(RecordKeys::labelKey)), ActionKeys::Lamp);
        // With both flags off the copy counts as a one-lamp schedule, and breaking it down again
        // would give the copy itself.
        element->setObjectForKey(false, ActionKeys::Group);
        element->setObjectForKey(false, ActionKeys::Preset);
        // GroupCopiedKeys leaves out the lamp's id and title and the two flags, so the copy cannot
        // undo what was set above. A key added there must not be one of these.
        copyKeys(source, *element, GroupCopiedKeys);
        element->setObjectForKey(source.value(ActionKeys::EffectID), ActionKeys::EffectID);
        elements.append(std::move(element));
    }
    return elements;
}

ChartDataSource::ActionList ChartDataSource::lampsOfPreset(const std::shared_ptr<Action> &action) const
{
    const PlistArray presets = PresetRecord::presetList(m_defaults);
    if (presets.isEmpty()) {
        logLine(LogLevel::Ordinary, u"no presets found"_s);
        return {};
    }
    const PlistValue lampID = action->objectForKey(ActionKeys::LampID);
    // The schedule keeps the preset's id under "lampid", the key that holds a lamp or group id in
    // other schedules. An id that matches no preset is logged and shows no lamps.
    const auto position = PresetRecord::positionOfID(presets, lampID.toInteger());
    if (!position) {
        logLine(LogLevel::Ordinary, u"couldn't find preset %1"_s.arg(lampID.toString()));
        return {};
    }
    const PlistDict source = action->getDictionary();
    ActionList elements;
    for (const PlistDict &entry : PresetRecord::includedLampEntries(presets.at(*position).toDict())) {
        auto element = m_list.newAction();
        element->setObjectForKey(entry.value(RecordKeys::idKey), ActionKeys::LampID);
        element->setObjectForKey(LampTitle.arg(entry.string(RecordKeys::labelKey)), ActionKeys::Lamp);
        // The copy becomes kind 1 or 2 according to the lamp's state in the preset, because
        // RowWalk passes over kind 7 and would draw nothing for it.
        element->setObjectForKey(entry.boolean(RecordKeys::onoffKey) ? 1 : 2, ActionKeys::Kind);
        // RowWalk takes the colour of a switch-on only when this flag is true.
        element->setObjectForKey(true, ActionKeys::ColourBrightness);
        element->setObjectForKey(entry.value(RecordKeys::brightnessKey), ActionKeys::Brightness);
        element->setObjectForKey(entry.value(RecordKeys::colourKey), ActionKeys::Colour);
        // Presets keep whiteness (255 white); schedules saturation.
        if (const PlistValue whiteness = entry.value(RecordKeys::saturationKey); !whiteness.isNull())
            element->setObjectForKey(255.0 - whiteness.toReal(), ActionKeys::Saturation);
        element->setObjectForKey(false, ActionKeys::Group);
        element->setObjectForKey(false, ActionKeys::Preset);
        // PresetCopiedKeys holds times, name and switches but neither kind nor colour, so the
        // values from the preset entry stand.
        copyKeys(source, *element, PresetCopiedKeys);
        elements.append(std::move(element));
    }
    return elements;
}

const std::optional<RenderedEvents> &ChartDataSource::getRenderedEvents()
{
    // Only a table that exists is reused. With no events the member stays empty, and the next call
    // goes through the list again. The returned reference is to the member itself, so
    // clearRenderedEvents() empties what a caller still holds.
    if (m_renderedEvents)
        return m_renderedEvents;
    QList<ChartEvent> events;
    for (const auto &action : m_list.collection()) {
        if (action->isEnabled())
            events.append(ChartEvents::eventsOf(action, breakDownActionForRendering(action)));
    }
    m_renderedEvents = ChartEvents::table(std::move(events));
    return m_renderedEvents;
}

int ChartDataSource::numberOfRowsInGanttChart(const qvGanttChart *)
{
    const auto &table = getRenderedEvents();
    return table ? static_cast<int>(table->size()) : 0;
}

int ChartDataSource::numberOfColumnsInGanttChart(const qvGanttChart *)
{
    // One column an hour: 24 for a day, 168 for a week.
    return ChartBlocks::periodFromSettings(m_defaults).hours();
}

QString ChartDataSource::qvGanttChartTitleForRow(const qvGanttChart *, int row)
{
    const auto &table = getRenderedEvents();
    // The table may have been rebuilt with fewer rows since the chart asked for their number, so
    // an outdated row gets an empty title.
    if (!table || row < 0 || row >= table->size())
        return {};
    return ChartEvents::titleOf(table->at(row));
}

ChartBlockList ChartDataSource::qvGanttChartDataForRow(const qvGanttChart *, int row)
{
    const auto &table = getRenderedEvents();
    if (!table || row < 0 || row >= table->size())
        return {};
    const ChartBlocks::Period period = ChartBlocks::periodFromSettings(m_defaults);
    // The lambda captures the pointer alone. Without a directory it answers nothing, and the first
    // block keeps the values it has.
    const ScheduleLampDirectory *directory = m_lampDirectory;
    return ChartBlocks::blocksForRow(table->at(row), period, [directory](const QString &lampID) {
        return directory ? directory->getSettingsForLampID(lampID) : std::nullopt;
    });
}

void ChartDataSource::clickInGantChartBlock(const std::shared_ptr<qvGanttChartBlock> &block)
{
    const std::shared_ptr<Action> &action = block->appropriateAction();
    if (!action)
        return;
    if (!m_chartEditorOpener) {
        logLine(LogLevel::Ordinary, u"No schedule editor to open on %1"_s.arg(action->getDescription()));
        return;
    }
    // Where one schedule stands at both ends, as when a colour change or the end of the period
    // closed the block, the comparison gives the left edge.
    const Qt::Edge edge = action == block->fromAction() ? Qt::LeftEdge : Qt::RightEdge;
    m_chartEditorOpener(action, block->chart(), block->frame(), edge);
}
