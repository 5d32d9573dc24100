#pragma once

#include "foundation/PlistValue.h"

#include <QString>

#include <optional>

class UserDefaults;

// What the schedules read of the stored presets ("presets" in the user defaults): a
// preset's "ID" (the schedules name a preset by it, read as an integer), and its
// "strips", the lamp and zone entries with their optional "inclusion" flags. The
// records come from the settings file, so everything here reads them defensively.
namespace StoredPresets {

inline const QString PresetsKey = QStringLiteral("presets");
inline const QString IDKey = QStringLiteral("ID");
inline const QString StripsKey = QStringLiteral("strips");
inline const QString InclusionKey = QStringLiteral("inclusion");
// An entry of "strips" holds the lamp record's "id", "label" and "onoff" (RecordKeys)
// and these values, in the control strips' units (saturation is whiteness).
inline const QString EntryBrightnessKey = QStringLiteral("brightness");
inline const QString EntryColourKey = QStringLiteral("colour");
inline const QString EntrySaturationKey = QStringLiteral("saturation");

// The position in "presets" of the first preset whose "ID" read as an integer is `id`.
std::optional<qsizetype> positionOfID(const PlistArray &presets, qint64 id);

// A zone entry's "id" is its lamp's identifier, "-" and the zone number.
bool isZoneEntry(const PlistDict &entry);

// The preset's lamp entries that it applies to, in order: every lamp entry, or with an
// "inclusion" list only those whose flag (counted over the lamp entries) is on; a lamp
// entry beyond the end of the list is included. Zone entries are left out.
QList<PlistDict> includedLampEntries(const PlistDict &preset);

} // namespace StoredPresets
