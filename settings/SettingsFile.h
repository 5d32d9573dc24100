#pragma once

#include "foundation/PlistValue.h"

#include <QString>
#include <QStringList>

class UserDefaults;

// The settings file that Export Settings… writes and Import Settings… reads: a
// property list whose root dictionary holds the presets, the effects, the schedules
// and the hot-key assignments, each copied unchanged from the user defaults.
namespace SettingsFile {

inline const QString suggestedName = QStringLiteral("settings.plist");
inline const QString extension = QStringLiteral("plist");

// The options that choose what an export holds, each registered on.
inline const QString exportPresetsKey = QStringLiteral("exportPresets");
inline const QString exportEffectsKey = QStringLiteral("exportEffects");
inline const QString exportSchedulesKey = QStringLiteral("exportSchedules");
inline const QString exportHotkeysKey = QStringLiteral("exportHotkeys");

// The most presets an import takes: every change of the presets fills the preset menus
// and the fifteen hot-key pop-ups anew, and with ten thousand that takes a tenth of a
// second; a file with more would have the window stop answering at every change.
inline constexpr qsizetype maximumImportedPresets = 10000;

// What an export writes: "presets", "effects", "Orbisan actions" and each of the
// fifteen hot-key assignments that has a stored value and whose option is on. Empty
// when every option is off or nothing is stored.
PlistDict exportedSettings(const UserDefaults &defaults);

struct ImportCheck
{
    // What an import stores; empty when `error` is set.
    PlistDict accepted;
    // One log line for each entry left out: keys an import does not change.
    QStringList skipped;
    // Empty when the file may be imported; otherwise why nothing of it may be.
    QString error;
};

// Checks the root of an import file before anything of it is stored. The root must
// be a dictionary. The exported keys must have their shape: "presets" a list of preset
// records, "effects" of effect records, "Orbisan actions" of schedule records, each a
// dictionary whose known keys hold values of the kind their readers take, and every
// hot-key assignment text. Besides those, the preferences of the registered defaults,
// "verbosity" and "hideDockIcon" are taken when their values are of the right kind.
// One entry of the wrong shape refuses the whole file, as do more presets than
// maximumImportedPresets; any other key is left out.
ImportCheck checkImport(const PlistValue &root);

} // namespace SettingsFile
