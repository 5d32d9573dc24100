/*
 * Reads and writes the preset list in the user defaults and works out what a recall needs from a
 * preset. A capture flattens lamps and their zones into one list, in which only the dash in an
 * "id" tells the two apart. Inclusion flags are counted over lamp entries, so the functions that
 * pair flags with lamps must pass over the same entries, namely zones and those without an "id".
 * If one of them counted differently, flags would slide onto the wrong lamps.
 */
#include "presets/PresetRecord.h"

#include "engine/RecordKeys.h"
#include "foundation/TimestampIdentifier.h"
#include "foundation/UserDefaults.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace PresetRecord {

namespace {

// A key missing from the source stays missing in the copy, which lets later code test for it with
// contains. Values are copied deeply so that the two records share nothing.
void copyKeys(const PlistDict &from, PlistDict &to, std::initializer_list<QString> keys)
{
    for (const QString &key : keys)
        if (from.contains(key))
            to.insert(key, from.value(key).deepCopy());
}

void copyColour(const PlistDict &from, PlistDict &to)
{
    copyKeys(from, to,
             {RecordKeys::brightnessKey, RecordKeys::colourKey, RecordKeys::saturationKey, RecordKeys::warmthKey});
}

} // namespace

PlistArray presetList(const UserDefaults &defaults)
{
    // A stored value that is not a list counts as no presets, so callers can loop over the result
    // without checking.
    const PlistValue stored = defaults.value(presetsKey);
    return stored.isArray() ? stored.toArray() : PlistArray();
}

bool storePresetList(UserDefaults &defaults, const PlistArray &presets, const PlistDict &alongside)
{
    if (alongside.isEmpty())
        return defaults.setValue(presetsKey, presets);
    // The list is inserted after the copy is made, so it replaces any "presets" entry that
    // `alongside` itself might hold.
    PlistDict changes = alongside.deepCopy();
    changes.insert(presetsKey, presets);
    return defaults.setValues(changes);
}

int positionAfterRemoval(int position, int removed)
{
    // With preset 2 removed, position 1 stays 1, 2 becomes -1 and 5 becomes 4. A position that was
    // already -1 stays -1.
    if (position == removed)
        return -1;
    return position > removed ? position - 1 : position;
}

int soundTriggerPosition(const UserDefaults &defaults)
{
    // The range is checked before narrowing to int; otherwise 4294967296 would turn into 0 and
    // select the first preset. The length of the list is not considered here, so callers still
    // need their own bounds check.
    const qint64 stored = defaults.integerForKey(soundTriggerPresetKey);
    return stored >= 0 && stored <= std::numeric_limits<int>::max() ? static_cast<int>(stored) : -1;
}

bool isZoneEntryID(const QString &entryID) { return entryID.contains(u'-'); }

// An "id" without a dash comes back whole, so lamp and zone entries can both be passed in.
QString lampOfEntryID(const QString &entryID) { return entryID.section(u'-', 0, 0); }

PlistArray capture(const std::optional<PlistArray> &lamps)
{
    PlistArray strips;
    if (!lamps)
        return strips;
    for (const PlistValue &value : lamps->values()) {
        const PlistDict lamp = value.toDict();
        PlistDict entry;
        copyColour(lamp, entry);
        copyKeys(lamp, entry, {RecordKeys::onoffKey, RecordKeys::idKey, RecordKeys::labelKey});
        strips.append(entry);
        if (!lamp.contains(RecordKeys::zonesKey))
            continue;
        QList<PlistDict> zones;
        for (const PlistValue &zone : lamp.array(RecordKeys::zonesKey).values())
            zones.append(zone.toDict());
        // Sorting by number puts zone 10 after zone 9, which sorting the finished identifiers as
        // text would not do. Zones with equal numbers keep the order they came in.
        std::ranges::stable_sort(zones, {}, [](const PlistDict &zone) { return zone.integer(RecordKeys::zoneKey); });
        const QString lampID = lamp.string(RecordKeys::idKey);
        for (const PlistDict &zone : std::as_const(zones)) {
            PlistDict zoneEntry;
            copyColour(zone, zoneEntry);
            zoneEntry.insert(RecordKeys::idKey, u"%1-%2"_s.arg(lampID).arg(zone.integer(RecordKeys::zoneKey)));
            strips.append(zoneEntry);
        }
    }
    return strips;
}

// The identifiers in use are gathered once into a set, so testing a candidate does not mean
// another pass over the list.
QString newIdentifier(const PlistArray &presets, const QDateTime &now)
{
    QSet<QString> taken;
    for (const PlistValue &preset : presets.values())
        taken.insert(preset.toDict().string(idKey));
    return TimestampIdentifier::next(now, [&taken](const QString &identifier) { return taken.contains(identifier); });
}

QStringList lampIDs(const PlistArray &strips)
{
    QStringList ids;
    for (const PlistValue &value : strips.values()) {
        const PlistDict entry = value.toDict();
        if (!entry.contains(RecordKeys::idKey))
            continue;
        const QString entryID = entry.string(RecordKeys::idKey);
        if (!isZoneEntryID(entryID))
            ids.append(entryID);
    }
    return ids;
}

// With old lamps A and B, flags [false] and new lamps B, C, A, the result is [true, true, false]:
// A keeps its flag, B had none and C is new. If an old lamp appears twice, its later flag counts.
PlistArray inclusionForStrips(const PlistArray &oldStrips, const PlistArray &inclusion, const PlistArray &newStrips)
{
    QHash<QString, bool> flagOf;
    const QStringList oldIDs = lampIDs(oldStrips);
    for (qsizetype k = 0; k < oldIDs.size() && k < inclusion.size(); ++k)
        flagOf.insert(oldIDs.at(k), inclusion.at(k).toBool());
    PlistArray flags;
    for (const QString &lampID : lampIDs(newStrips))
        flags.append(flagOf.value(lampID, true));
    return flags;
}

double transitionFor(const PlistDict &preset, const UserDefaults &defaults)
{
    // The test is for presence, not for a positive value, so a preset that stores 0 is recalled
    // with 0 and not with the general setting.
    if (preset.contains(transitionKey))
        return preset.real(transitionKey);
    const PlistValue stored = defaults.value(presetTransitionKey);
    return stored.isNull() ? fallbackTransition : stored.toReal();
}

std::optional<qsizetype> positionOfID(const PlistArray &presets, qint64 presetID)
{
    for (qsizetype i = 0; i < presets.size(); ++i) {
        bool ok = false;
        // An "ID" that does not read as a number is passed over by way of `ok`; toLongLong gives 0
        // on failure, which would otherwise match a `presetID` of 0.
        const qint64 id = presets.at(i).toDict().value(idKey).toString().trimmed().toLongLong(&ok);
        if (ok && id == presetID)
            return i;
    }
    return std::nullopt;
}

namespace {

// The preset's entries that carry an "id", split into lamp and zone entries.
std::pair<QList<PlistDict>, QList<PlistDict>> entriesOf(const PlistDict &preset)
{
    // Both lists keep the order of "strips", on which the pairing with the inclusion flags
    // depends.
    QList<PlistDict> lamps;
    QList<PlistDict> zones;
    for (const PlistValue &value : preset.array(stripsKey).values()) {
        const PlistDict entry = value.toDict();
        if (!entry.contains(RecordKeys::idKey))
            continue;
        (isZoneEntryID(entry.string(RecordKeys::idKey)) ? zones : lamps).append(entry);
    }
    return {lamps, zones};
}

} // namespace

QList<PlistDict> includedLampEntries(const PlistDict &preset)
{
    const bool hasInclusion = preset.contains(inclusionKey);
    const PlistArray inclusion = preset.array(inclusionKey);
    const QList<PlistDict> lamps = entriesOf(preset).first;
    QList<PlistDict> included;
    // Here k counts lamps after the split. For the strips A, A-0, A-1, B and the flags [true,
    // false], B is at k = 1 and is left out, although it stands at index 3 of the strips.
    for (qsizetype k = 0; k < lamps.size(); ++k) {
        if (hasInclusion && k < inclusion.size() && !inclusion.at(k).toBool())
            continue;
        included.append(lamps.at(k));
    }
    return included;
}

// Inclusion is not applied here; implementPreset drops the zones of lamps it did not send.
QList<PlistDict> zoneEntries(const PlistDict &preset) { return entriesOf(preset).second; }

} // namespace PresetRecord
