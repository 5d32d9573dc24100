#pragma once

#include "foundation/PlistValue.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class UserDefaults;

// A preset: one element of the user-defaults list "presets", a snapshot of every lamp
// and every zone of a multizone lamp. Its position in the list is its identity in the
// menus; schedules name it by "ID".
//
//   "name"       the name shown in menus; may be empty or shared with another preset
//   "ID"         the local time of creation as 14 digits, yyyyMMddHHmmss
//   "integerId"  the same 14 digits (older presets lack it)
//   "strips"     the captured lamp and zone entries, in capture order
//   "inclusion"  optional: one flag per lamp entry, in lamp-entry order; a missing
//                list or a missing flag means the lamp is included
//   "transition" optional: this preset's transition in seconds
//
// A lamp entry holds the lamp record's "brightness", "colour", "saturation", "warmth",
// "onoff", "id" and "label" (those it has); a zone entry holds the zone's colour values
// and the "id" lamp-zone ("d073d5000001-3"). An "id" with a "-" marks a zone entry.
namespace PresetRecord {

inline const QString presetsKey = QStringLiteral("presets");
inline const QString nameKey = QStringLiteral("name");
inline const QString idKey = QStringLiteral("ID");
inline const QString integerIdKey = QStringLiteral("integerId");
inline const QString stripsKey = QStringLiteral("strips");
inline const QString inclusionKey = QStringLiteral("inclusion");
inline const QString transitionKey = QStringLiteral("transition");
inline const QString presetTransitionKey = QStringLiteral("presetTransition");
// The position of the preset a sound recalls; absent counts as 0, the first preset.
inline const QString soundTriggerPresetKey = QStringLiteral("soundTriggerPreset");
inline constexpr double fallbackTransition = 0.5;

// The stored list, as a copy the caller may change; empty when there is none.
PlistArray presetList(const UserDefaults &defaults);
// Stores the list, and with it, as one change, the entries of `alongside`; false when
// the store could not save them (see UserDefaults::setValue).
bool storePresetList(UserDefaults &defaults, const PlistArray &presets, const PlistDict &alongside = {});

// The position a preset at `position` moves to when the preset at `removed` is taken
// out of the list: one down when it stood after it, -1 (none) when it was that one.
int positionAfterRemoval(int position, int removed);
// The stored "soundTriggerPreset", as the preferences show it and a sound recalls it;
// a number beyond any position counts as none (-1).
int soundTriggerPosition(const UserDefaults &defaults);

bool isZoneEntryID(const QString &entryID);
// The lamp a lamp or zone entry belongs to: the text before the first "-".
QString lampOfEntryID(const QString &entryID);

// Every lamp of `lamps` (the engine's lamp list, in discovery order) as a lamp entry,
// each followed by its zones' entries in ascending zone order.
PlistArray capture(const std::optional<PlistArray> &lamps);

// The identifier of a preset made at `now`, moved on a second at a time past any
// identifier `presets` already holds or that was given in this run, so that two presets
// never share one.
QString newIdentifier(const PlistArray &presets, const QDateTime &now);

// The flags of `inclusion` (one per lamp entry of `oldStrips`) carried over to the
// lamp entries of `newStrips` by lamp identifier; a lamp the old flags do not cover is
// included.
PlistArray inclusionForStrips(const PlistArray &oldStrips, const PlistArray &inclusion, const PlistArray &newStrips);

// The lamp identifiers of the lamp entries of `strips`, in order.
QStringList lampIDs(const PlistArray &strips);

// The transition of a recall, in seconds: the preset's own, else "presetTransition"
// when it has a value, else half a second.
double transitionFor(const PlistDict &preset, const UserDefaults &defaults);

// The position of the first preset whose "ID" reads as the same number as `presetID`;
// none when no preset has it.
std::optional<qsizetype> positionOfID(const PlistArray &presets, qint64 presetID);

// The lamp entries of `preset` that a recall applies, in order: every lamp entry, or,
// with an "inclusion" list, those whose flag (counted over the lamp entries only) is on;
// a lamp entry past the end of the list is applied. Entries without an "id" are passed
// over.
QList<PlistDict> includedLampEntries(const PlistDict &preset);
// The zone entries of `preset`, in order.
QList<PlistDict> zoneEntries(const PlistDict &preset);

} // namespace PresetRecord
