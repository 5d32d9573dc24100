/*
 * Supplies the values that settings have until the user stores their own, and lowers a stored log
 * level that is too detailed. The dictionary has a second reader: the import check takes from its
 * keys which preferences a file may change, and from the type of each value what kind it must
 * have.
 */
#include "settings/RegisteredDefaults.h"

#include "colour/RBColorWell.h"
#include "engine/RecordKeys.h"
#include "foundation/UserDefaults.h"
#include "panel/LampControlStrip.h"
#include "presets/PresetRecord.h"
#include "schedules/ChartBlocks.h"
#include "schedules/ScheduleEditor.h"
#include "schedules/SunTimes.h"
#include "settings/SettingsFile.h"

using namespace Qt::StringLiterals;

PlistDict RegisteredDefaults::applicationDefaults()
{
    PlistDict defaults;
    defaults.insert(u"transitionMins"_s, u"30"_s);
    defaults.insert(PresetRecord::presetTransitionKey, u"0.5"_s);
    defaults.insert(u"silenceWarnings"_s, u"1"_s);
    defaults.insert(SunTimes::SunriseTypeKey, u"0"_s);
    defaults.insert(ScheduleEditor::DayOrNightKey, u"0"_s);
    defaults.insert(ChartBlocks::SelectedWeekdayKey, u"64"_s);
    // The type matters as well as the value. An import must bring a number for this key because 0
    // is registered, and a flag for the next one because true is.
    defaults.insert(ChartBlocks::ShowWeekKey, 0);
    defaults.insert(u"makeLightStrips"_s, true);
    defaults.insert(RecordKeys::heartbeatSpeedKey, 1.0);
    defaults.insert(RBColorWell::ScrollSpeedKey, 2.0);
    defaults.insert(RecordKeys::defaultTransitionKey, 0.4);
    defaults.insert(SettingsFile::exportPresetsKey, true);
    defaults.insert(SettingsFile::exportSchedulesKey, true);
    defaults.insert(SettingsFile::exportEffectsKey, true);
    defaults.insert(SettingsFile::exportHotkeysKey, true);
    defaults.insert(RecordKeys::groupPowerStateBasedOnKey, 1);
    defaults.insert(LampControlStrip::GroupOnOffChangesSettingsKey, false);
    return defaults;
}

void RegisteredDefaults::registerApplicationDefaults(UserDefaults &defaults)
{
    defaults.registerDefaults(applicationDefaults());
}

void RegisteredDefaults::capStoredVerbosity(UserDefaults &defaults)
{
    // Null means that the user stored no level. Nothing is written then, so a start does not add
    // an entry of its own to the settings.
    const PlistValue stored = defaults.storedValue(UserDefaults::verbosityKey);
    if (!stored.isNull() && stored.toInteger() >= 2)
        defaults.setValue(UserDefaults::verbosityKey, 1);
}
