#pragma once

#include "foundation/PlistValue.h"
#include "schedules/ChartBlockData.h"
#include "schedules/ChartEvent.h"

#include <QString>

#include <functional>
#include <optional>

class UserDefaults;

// Turns one lamp's events into the blocks the chart draws for the shown day or week.
namespace ChartBlocks {

// The shown period: one day or the week that starts on `firstDay` (a WeekdayMask bit).
struct Period
{
    bool week = false;
    int firstDay = 64;

    int hours() const { return week ? 168 : 24; }
};

// The settings of the shown period, edited by the schedule window's controls: whether
// the week is shown, and the weekday bit of the first shown day.
inline const QString ShowWeekKey = QStringLiteral("GCShowWeek");
inline const QString SelectedWeekdayKey = QStringLiteral("GCSelectedWeekday");

// The period of the settings "GCShowWeek" and "GCSelectedWeekday"; a first day that
// names no single weekday is Monday.
Period periodFromSettings(const PlistValue &showWeek, const PlistValue &selectedWeekday);
// The same, read from the store.
Period periodFromSettings(const UserDefaults &defaults);

// A lamp's control-strip settings, as ScheduleLampDirectory::getSettingsForLampID.
using StripSettingsLookup = std::function<std::optional<PlistDict>(const QString &lampID)>;

// The row's blocks in the order they close: a block carried over midnight from the day
// before, the spans of the shown days, and a block still open at the end closed there.
// A first block left without colour takes the row's last colour, else the lamp strip's.
ChartBlockList blocksForRow(const ChartRow &row, const Period &period, const StripSettingsLookup &stripSettings);

} // namespace ChartBlocks
