#pragma once

#include "foundation/PlistValue.h"
#include "schedules/ChartBlockData.h"
#include "schedules/ChartEvent.h"

#include <functional>
#include <optional>

// Turns one lamp's events into the blocks the chart draws for the shown day or week.
namespace ChartBlocks {

// The shown period: one day or the week that starts on `firstDay` (a WeekdayMask bit).
struct Period
{
    bool week = false;
    int firstDay = 64;

    int hours() const { return week ? 168 : 24; }
};

// The period of the settings "GCShowWeek" and "GCSelectedWeekday"; a first day that
// names no single weekday is Monday.
Period periodFromSettings(const PlistValue &showWeek, const PlistValue &selectedWeekday);

// A lamp's control-strip settings, as ScheduleLampDirectory::getSettingsForLampID.
using StripSettingsLookup = std::function<std::optional<PlistDict>(const QString &lampID)>;

// The row's blocks in the order they close: a block carried over midnight from the day
// before, the spans of the shown days, and a block still open at the end closed there.
// A first block left without colour takes the row's last colour, else the lamp strip's.
ChartBlockList blocksForRow(const ChartRow &row, const Period &period, const StripSettingsLookup &stripSettings);

} // namespace ChartBlocks
