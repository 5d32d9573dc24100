// Reading the registry: the four lists, the members of a group, location or tag, the
// known records by identifier or name, and the integer tags that name every kind of
// target with one number.
#include "engine/EngineRoom.h"

#include "engine/NetworkText.h"
#include "engine/RecordKeys.h"
#include "foundation/Log.h"

#include <QtEndian>

using namespace Qt::StringLiterals;
using namespace RecordKeys;

namespace {


// The first record in the list whose `key` holds `text`.
std::optional<PlistDict> firstWith(const std::optional<PlistArray> &list, const QString &key, const QString &text)
{
    // An absent list and a list without a match both give nullopt, so callers can't tell them
    // apart.
    if (!list)
        return std::nullopt;
    for (const PlistValue &value : list->values()) {
        const PlistDict record = value.toDict();
        // A record that lacks the key never matches, whatever string() returns for it. Of several
        // matches the first in list order wins.
        if (record.contains(key) && record.string(key) == text)
            return record;
    }
    return std::nullopt;
}

// The lamps, in list order, whose `key` record has the "id" `targetID`.
PlistArray lampsWhoseRecordHas(const std::optional<PlistArray> &lamps, const QString &key, const QString &targetID)
{
    // Absent lamps give an empty array rather than nullopt, unlike the searches for a single
    // record.
    PlistArray members;
    if (!lamps)
        return members;
    for (const PlistValue &value : lamps->values()) {
        const PlistDict lamp = value.toDict();
        if (!lamp.contains(key))
            continue;
        // A lamp holds a single record under this key, so it is added at most once for each place
        // it has in the list.
        const PlistDict record = lamp.dict(key);
        if (record.contains(idKey) && record.string(idKey) == targetID)
            members.append(value);
    }
    return members;
}

// Works for lamps, groups, locations and tags alike, as the caller supplies the function that
// turns a record into its number.
template <typename IntegerTag>
std::optional<PlistDict> firstWithIntegerTag(const std::optional<PlistArray> &list, qint64 tag, IntegerTag integerTag)
{
    if (!list)
        return std::nullopt;
    for (const PlistValue &value : list->values()) {
        const PlistDict record = value.toDict();
        // A record without a usable number yields 0 from the lamp and group functions, so a search
        // for 0 can match such a record.
        if (integerTag(record) == tag)
            return record;
    }
    return std::nullopt;
}

} // namespace

// ---- lists ----

std::optional<PlistArray> EngineRoom::lightsArray() const
{
    return respondingLamps();
}

std::optional<PlistArray> EngineRoom::groupsArray() const
{
    std::lock_guard lock(m_registryMutex);
    // The lock covers only taking the list. Whoever walks it afterwards locks again, as
    // recordsOf() does.
    return m_knownGroups;
}

std::optional<PlistArray> EngineRoom::locationssArray() const
{
    std::lock_guard lock(m_registryMutex);
    return m_knownLocations;
}

std::optional<PlistArray> EngineRoom::tagsArray() const
{
    std::lock_guard lock(m_registryMutex);
    return m_knownTags;
}

// ---- members ----

std::optional<PlistArray> EngineRoom::lightsArrayForGroup(const QString &groupID) const
{
    // The functions called below take the same mutex again, so it has to be one that a thread can
    // lock repeatedly.
    std::lock_guard lock(m_registryMutex);
    // "0" means every responding lamp and is settled before any record is looked up. This is the
    // one branch that can return nullopt, when there is no lamp list yet.
    if (groupID == u"0"_s)
        return m_respondingLamps;
    // For an identifier shared between kinds, a group wins here over a location, and a location
    // over a tag. sendSettingsToGroup() ranks them the other way round, so the two are not
    // interchangeable.
    if (groupWithID(groupID))
        return lampsWhoseRecordHas(m_respondingLamps, groupKey, groupID);
    if (locationWithID(groupID))
        return lightsArrayForLocation(groupID);
    if (tagNamed(groupID))
        return lightsArrayForTag(groupID);
    // An unknown identifier gives an empty array, not nullopt.
    return PlistArray();
}

PlistArray EngineRoom::lightsArrayForLocation(const QString &locationID) const
{
    std::lock_guard lock(m_registryMutex);
    // Only the lamps' own records are consulted, so an identifier no lamp carries simply gives an
    // empty array.
    return lampsWhoseRecordHas(m_respondingLamps, locationKey, locationID);
}

PlistArray EngineRoom::lightsArrayForTag(const QString &name) const
{
    std::lock_guard lock(m_registryMutex);
    PlistArray members;
    if (!m_respondingLamps)
        return members;
    for (const PlistValue &value : m_respondingLamps->values()) {
        const PlistDict lamp = value.toDict();
        if (!lamp.contains(tagsKey))
            continue;
        // A lamp carries a list of tags, unlike its single group and location, hence the inner
        // loop.
        for (const PlistValue &tag : lamp.array(tagsKey).values()) {
            const PlistDict record = tag.toDict();
            // The name is compared with the "id" of the lamp's tag record, whereas tagNamed()
            // compares it with the label of a known tag.
            if (record.contains(idKey) && record.string(idKey) == name)
                members.append(value);
        }
    }
    return members;
}

// ---- known records by identifier or name ----

std::optional<PlistDict> EngineRoom::groupWithID(const QString &groupID) const
{
    std::lock_guard lock(m_registryMutex);
    return firstWith(m_knownGroups, idKey, groupID);
}

std::optional<PlistDict> EngineRoom::locationWithID(const QString &locationID) const
{
    std::lock_guard lock(m_registryMutex);
    return firstWith(m_knownLocations, idKey, locationID);
}

std::optional<PlistDict> EngineRoom::tagNamed(const QString &name) const
{
    std::lock_guard lock(m_registryMutex);
    return firstWith(m_knownTags, labelKey, name);
}

std::optional<QString> EngineRoom::IDForGroupNamed(const QString &name) const
{
    std::lock_guard lock(m_registryMutex);
    // The first group with this name decides: if it has no "id" the answer is nullopt, even when a
    // later group of the same name has one.
    const auto group = firstWith(m_knownGroups, labelKey, name);
    if (!group || !group->contains(idKey))
        return std::nullopt;
    return group->string(idKey);
}

std::optional<QString> EngineRoom::IDForLocationNamed(const QString &name) const
{
    std::lock_guard lock(m_registryMutex);
    const auto location = firstWith(m_knownLocations, labelKey, name);
    if (!location || !location->contains(idKey))
        return std::nullopt;
    return location->string(idKey);
}

// ---- integer tags ----

qint64 EngineRoom::integerTagForLamp(const PlistDict &lamp)
{
    const QByteArray mac = lamp.contains(macKey) ? lamp.data(macKey) : QByteArray();
    // Exactly eight bytes are needed, because the conversion below reads a full quint64 from the
    // data. Anything else is logged and gives 0.
    if (mac.size() != 8) {
        logLine(LogLevel::Error, u"problem making integerTag for lamp:%1"_s.arg(NetworkText::describeRecord(lamp)));
        return 0;
    }
    // The byte order is fixed, so the number is the same on every machine: bytes 01 02 followed by
    // six zeros give 513. The cast keeps all 64 bits, so a tag may be negative.
    return static_cast<qint64>(qFromLittleEndian<quint64>(mac.constData()));
}

qint64 EngineRoom::integerTagForGroup(const PlistDict &group)
{
    // 0 stands for "no number", not for a particular group.
    return group.contains(integerIdKey) ? group.integer(integerIdKey) : 0;
}

qint64 EngineRoom::integerTagForLocation(const PlistDict &location)
{
    // Locations keep their number under the same key as groups.
    return integerTagForGroup(location);
}

qint64 EngineRoom::integerTagForTag(const PlistDict &tag)
{
    // This is the same value that tagMaskOfLamp() combines into the mask, so a tag's number is its
    // bit.
    return tag.integer(tagKey);
}

std::optional<PlistDict> EngineRoom::lampForIntegerTag(qint64 tag) const
{
    std::lock_guard lock(m_registryMutex);
    // The number is worked out anew for each lamp until one matches, so lamps with an unusable mac
    // are logged on each search that passes them.
    return firstWithIntegerTag(m_respondingLamps, tag, &EngineRoom::integerTagForLamp);
}

std::optional<PlistDict> EngineRoom::groupForIntegerTag(qint64 tag) const
{
    std::lock_guard lock(m_registryMutex);
    return firstWithIntegerTag(m_knownGroups, tag, &EngineRoom::integerTagForGroup);
}

std::optional<PlistDict> EngineRoom::locationForIntegerTag(qint64 tag) const
{
    std::lock_guard lock(m_registryMutex);
    return firstWithIntegerTag(m_knownLocations, tag, &EngineRoom::integerTagForLocation);
}

std::optional<PlistDict> EngineRoom::tagForIntegerTag(qint64 tag) const
{
    std::lock_guard lock(m_registryMutex);
    return firstWithIntegerTag(m_knownTags, tag, &EngineRoom::integerTagForTag);
}

std::optional<QString> EngineRoom::stripStyleIDforIntTag(qint64 tag) const
{
    // Must come before the lookups: 0 is also what records without a number yield, and here it
    // names all lamps, as "0" does in the commands.
    if (tag == 0)
        return u"0"_s;
    // One lock around all four lookups makes them see the same state of the registry.
    std::lock_guard lock(m_registryMutex);
    // All four kinds are looked up before any is judged. Their order is the ranking when numbers
    // clash: lamp, group, location, tag.
    const std::pair<std::optional<PlistDict>, QString> found[] = {
        {lampForIntegerTag(tag), u"lamp"_s},
        {groupForIntegerTag(tag), u"group"_s},
        {locationForIntegerTag(tag), u"location"_s},
        {tagForIntegerTag(tag), u"tag"_s},
    };
    for (const auto &[record, kind] : found) {
        if (!record)
            continue;
        // A match without an "id" is logged and passed over, so a lower-ranked kind with the same
        // number can still answer.
        if (record->contains(idKey))
            return record->string(idKey);
        logLine(LogLevel::Error, u"%1 %2 doesn't have an id!"_s.arg(kind, NetworkText::describeRecord(*record)));
    }
    return std::nullopt;
}
