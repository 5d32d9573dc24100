/*
 * Gathers the stored presets, effects, schedules and hot keys into one dictionary, each group only
 * while its export option is on.
 */
#include "settings/SettingsFile.h"

#include "effects/EffectStore.h"
#include "foundation/UserDefaults.h"
#include "presets/PresetMenus.h"
#include "presets/PresetRecord.h"
#include "schedules/Action.h"

PlistDict SettingsFile::exportedSettings(const UserDefaults &defaults)
{
    PlistDict exported;
    // A key without a stored value is left out altogether, not written with its registered
    // default, so a later import of the file does not touch that setting.
    const auto copyWhenStored = [&](const QString &key) {
        if (defaults.isStored(key))
            exported.insert(key, defaults.storedValue(key));
    };
    if (defaults.boolForKey(exportPresetsKey))
        copyWhenStored(PresetRecord::presetsKey);
    if (defaults.boolForKey(exportEffectsKey))
        copyWhenStored(EffectStore::EffectsKey);
    if (defaults.boolForKey(exportSchedulesKey))
        copyWhenStored(ScheduleListKey);
    if (defaults.boolForKey(exportHotkeysKey)) {
        for (const QString &key : PresetMenus::hotKeySettingKeys())
            copyWhenStored(key);
    }
    return exported;
}
