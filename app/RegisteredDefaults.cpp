/*
 * Supplies fallback values for settings and registers them with the defaults, and separately
 * lowers a stored verbosity. The application's values and the update check's value are registered
 * by separate calls, so either set can be registered without the other.
 */
#include "app/RegisteredDefaults.h"

#include "app/SettingsFile.h"
#include "foundation/UserDefaults.h"
#include "schedules/ChartBlocks.h"

using namespace Qt::StringLiterals;

PlistDict RegisteredDefaults::applicationDefaults()
{
    PlistDict defaults;
    // The value types are mixed: "30" is a string, while 1.0 further down is a real and true a
    // boolean. Code that reads these settings has to convert them rather than expect one type.
    defaults.insert(u"transitionMins"_s, u"30"_s);
    defaults.insert(u"presetTransition"_s, u"0.5"_s);
    defaults.insert(u"silenceWarnings"_s, u"1"_s);
    defaults.insert(u"sunrisetype"_s, u"0"_s);
    defaults.insert(u"dayornight"_s, u"0"_s);
    defaults.insert(ChartBlocks::SelectedWeekdayKey, u"64"_s);
    defaults.insert(ChartBlocks::ShowWeekKey, 0);
    defaults.insert(u"makeLightStrips"_s, true);
    defaults.insert(u"heartbeatSpeed"_s, 1.0);
    defaults.insert(u"scrollToDimTrackingSpeed"_s, 2.0);
    defaults.insert(u"defaultTransition"_s, 0.4);
    defaults.insert(SettingsFile::exportPresetsKey, true);
    defaults.insert(SettingsFile::exportSchedulesKey, true);
    defaults.insert(SettingsFile::exportEffectsKey, true);
    defaults.insert(SettingsFile::exportHotkeysKey, true);
    defaults.insert(u"groupPowerStateBasedOn"_s, 1);
    defaults.insert(u"groupOnOffChangesSettings"_s, false);
    return defaults;
}

PlistDict RegisteredDefaults::updateCheckDefaults()
{
    PlistDict defaults;
    defaults.insert(u"automaticUpdateCheck"_s, true);
    return defaults;
}

void RegisteredDefaults::registerApplicationDefaults(UserDefaults &defaults)
{
    defaults.registerDefaults(applicationDefaults());
}

void RegisteredDefaults::registerUpdateCheckDefaults(UserDefaults &defaults)
{
    defaults.registerDefaults(updateCheckDefaults());
}

void RegisteredDefaults::capStoredVerbosity(UserDefaults &defaults)
{
    const QString key = u"verbosity"_s;
    const PlistValue stored = defaults.storedValue(key);
    // Only a stored value is capped, so an absent key stays absent. A stored 3 is written back as
    // 1, while 1, 0 and negative values are left alone.
    if (!stored.isNull() && stored.toInteger() >= 2)
        defaults.setValue(key, 1);
}
