// Group, location and tag records: learnt from the lamps' replies, made for the user's
// new groups, locations and tags, and the embargo on group data after an edit.
#include "engine/EngineRoom.h"

#include "engine/LabelField.h"
#include "engine/LifxFrame.h"
#include "engine/LifxMessage.h"
#include "engine/NetworkText.h"
#include "engine/RecordKeys.h"
#include "foundation/Log.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <atomic>

using namespace Qt::StringLiterals;
using namespace RecordKeys;

namespace {

const QString noGuidID = u"00000000000000000000000000000000"_s;

// What a known list logs when a lamp reports a known GUID under another label.
const QString &mismatchLine(Membership kind)
{
    // Both texts are built once, on the first call, and live until the program ends, so the
    // returned reference stays valid.
    static const QString group =
        u"groups found on bulbs with matching guid's but not matching labels. (We may be in the middle of updating "
        u"groups which would explain this ) Glowmere should check the updated dates and update the older one. This "
        u"functionality is not implemented yet. You may see both groups or one."_s;
    static const QString location =
        u"Locations found on bulbs with matching guid's but not matching labels. Glowmere should check the updated "
        u"dates and update the older one. This functionality is not implemented yet. You may see both Locations or "
        u"one."_s;
    return kind == Membership::Group ? group : location;
}

// A number for a new group or location record: the current whole second in nanoseconds,
// or one more than the last number handed out when that is not larger, so that no two
// records of a run share one.
qint64 nextIntegerId()
{
    static std::atomic<qint64> last{0};
    // The clock gives whole seconds, so two records made in second 5 get 5000000000 and
    // 5000000001.
    const auto now = static_cast<qint64>(EngineRoom::nanosecondssinceepoch());
    qint64 previous = last.load();
    qint64 next = 0;
    // When the exchange fails, previous is reloaded with the number another thread has just
    // stored, and next is worked out again from it. The weak form may also fail for no reason,
    // which the loop absorbs.
    do {
        next = std::max(now, previous + 1);
    } while (!last.compare_exchange_weak(previous, next));
    return next;
}

// Each call draws a fresh integer id, even for a GUID seen before. Two records of the same group
// can therefore differ in integerIdKey, while idKey follows from the GUID alone.
PlistDict membershipRecord(const MembershipKeys &kind, const QByteArray &guid, const QString &label, qint64 updatedAt)
{
    PlistDict record;
    record.insert(kind.guidKey, guid);
    record.insert(labelKey, label);
    record.insert(updatedAtKey, updatedAt);
    record.insert(idKey, LifxFrame::idFromMac(guid));
    record.insert(integerIdKey, nextIntegerId());
    return record;
}

// Update time and integer id are left out on purpose of the comparison: the integer id is new in
// each record built, so comparing it would make every repeated reply look like a change.
bool sameMembership(const MembershipKeys &kind, const PlistDict &a, const PlistDict &b)
{
    return a.data(kind.guidKey) == b.data(kind.guidKey) && a.string(labelKey) == b.string(labelKey);
}

PlistDict madeMembership(const MembershipKeys &kind, const QString &name)
{
    QByteArray guid;
    // Four random 32-bit numbers give the 16 bytes that a GUID takes up in a reply. The fixed byte
    // order makes the result independent of the machine's own.
    for (int i = 0; i < 4; ++i) {
        char bytes[4];
        qToLittleEndian(QRandomGenerator::global()->generate(), bytes);
        guid.append(bytes, 4);
    }
    return membershipRecord(kind, guid, name, static_cast<qint64>(EngineRoom::nanosecondssinceepoch()));
}

// A full known list makes room for a new record by dropping its oldest record that no
// lamp holds, so that a lamp flooding made-up records cannot crowd out the ones lamps
// use. False (and a log line) when every record is held.
template <typename Holds>
bool makeRoomInKnownList(PlistArray &known, const std::optional<PlistArray> &lamps, const QString &what,
                         const QString &label, Holds holds)
{
    // Takes no lock: the caller must hold m_registryMutex, since both lists are read and the known
    // one may be changed. The caller also does the appending, so a list at the cap goes one below
    // it and back.
    if (known.size() < EngineRoom::knownRecordCap)
        return true;
    // New records are appended, so the lowest index is the oldest and the first one not held is
    // the one to drop.
    for (qsizetype i = 0; i < known.size(); ++i) {
        const PlistDict record = known.at(i).toDict();
        // With no lamp list yet, no record counts as held and the oldest one goes.
        const bool held = lamps && std::ranges::any_of(lamps->values(), [&](const PlistValue &lamp) {
                              return holds(lamp.toDict(), record);
                          });
        if (held)
            continue;
        // Both labels go into one arg() call, the last in the chain, so a "%4" inside a label is
        // not replaced by the other.
        logLine(LogLevel::Detailed, u"known %1 are full (%2); \"%3\", which no lamp holds, makes room for \"%4\""_s
                                        .arg(what)
                                        .arg(EngineRoom::knownRecordCap)
                                        .arg(NetworkText::escaped(record.string(labelKey)), NetworkText::escaped(label)));
        known.removeAt(i);
        return true;
    }
    logLine(LogLevel::Error, u"known %1 are full (%2) and every one is held by a lamp; \"%3\" is not kept"_s.arg(what)
                                 .arg(EngineRoom::knownRecordCap)
                                 .arg(NetworkText::escaped(label)));
    return false;
}

} // namespace

// ---- replies ----

void EngineRoom::addGroupFromReply(const QByteArray &payload, const QString &lampID)
{
    addMembershipFromReply(Membership::Group, payload, lampID);
}

void EngineRoom::addLocationFromReply(const QByteArray &payload, const QString &lampID)
{
    addMembershipFromReply(Membership::Location, payload, lampID);
}

// Splits the reply into GUID (bytes 0 to 15), label (from byte 16) and update time (bytes 48 to
// 55), then hands one record to the lamp and to the known list. The payload must hold 56 bytes. A
// label that cannot be decoded discards the whole reply.
void EngineRoom::addMembershipFromReply(Membership membership, const QByteArray &payload, const QString &lampID)
{
    const MembershipKeys &kind = membershipKeys(membership);
    const QByteArray guid = payload.left(16);
    const auto label = LabelField::stringFromData(payload.mid(16, LifxMessage::labelFieldSize));
    if (!label)
        return;
    const auto updatedAt = static_cast<qint64>(LifxFrame::u64(payload, 48));
    const PlistDict record = membershipRecord(kind, guid, *label, updatedAt);
    // Tested on the finished record because the id is derived from the GUID there. Such a reply
    // reaches neither the lamp nor the known list.
    if (record.string(idKey) == noGuidID)
        return;
    // Only group replies are held back; location replies are still taken during an embargo. A lamp
    // may still report its former group shortly after an edit, and that would overwrite the new
    // one.
    if (membership == Membership::Group && embargoGroupsAndLocations())
        return;
    // The lamp comes first: if it leaves a group that no other lamp holds, that group's record
    // already counts as free when the full known list looks for room.
    addMembershipToLampWithID(membership, record, lampID);
    addMembershipToKnownList(membership, record);
}

// ---- a lamp's group and location ----

void EngineRoom::addGroupToLampWithID(const PlistDict &group, const QString &lampID)
{
    addMembershipToLampWithID(Membership::Group, group, lampID);
}

void EngineRoom::addLocationToLampWithID(const PlistDict &location, const QString &lampID)
{
    addMembershipToLampWithID(Membership::Location, location, lampID);
}

// Shared by replies and by direct calls for groups and locations. A record with the same GUID and
// label as the stored one is dropped, so a newer update time alone neither replaces it nor
// notifies the delegate.
void EngineRoom::addMembershipToLampWithID(Membership membership, const PlistDict &record, const QString &lampID)
{
    const MembershipKeys &kind = membershipKeys(membership);
    auto lamp = getRespondingLampWithID(lampID);
    if (!lamp) {
        logLine(LogLevel::Error, u"don't have responding lamp id %1"_s.arg(lampID));
        return;
    }
    {
        std::lock_guard lock(m_registryMutex);
        if (lamp->contains(kind.lampKey) && sameMembership(kind, lamp->dict(kind.lampKey), record))
            return;
        lamp->insert(kind.lampKey, record);
    }
    sendLampsStateChangedNotificationToDelegate();
}

// ---- known groups and locations ----

void EngineRoom::addGroupToKnownGroups(const PlistDict &group)
{
    addMembershipToKnownList(Membership::Group, group);
}

void EngineRoom::addLocationToKnownLocations(const PlistDict &location)
{
    addMembershipToKnownList(Membership::Location, location);
}

// Keeps one record per GUID. The first label seen stays: a later record with another label is only
// logged, and the search ends at the first match without a notification.
void EngineRoom::addMembershipToKnownList(Membership membership, const PlistDict &record)
{
    const bool group = membership == Membership::Group;
    const MembershipKeys &kind = membershipKeys(membership);
    {
        std::lock_guard lock(m_registryMutex);
        std::optional<PlistArray> &known = group ? m_knownGroups : m_knownLocations;
        if (!known)
            known.emplace();
        const QByteArray guid = record.data(kind.guidKey);
        for (const PlistValue &value : known->values()) {
            const PlistDict existing = value.toDict();
            if (existing.data(kind.guidKey) != guid)
                continue;
            if (existing.string(labelKey) != record.string(labelKey))
                logLine(LogLevel::Ordinary, mismatchLine(membership));
            return;
        }
        // Compares GUIDs only, so a lamp whose record carries a different label still protects the
        // known one from being dropped.
        const auto holds = [&kind](const PlistDict &lamp, const PlistDict &held) {
            return lamp.contains(kind.lampKey) && lamp.dict(kind.lampKey).data(kind.guidKey) == held.data(kind.guidKey);
        };
        if (!makeRoomInKnownList(*known, m_respondingLamps, kind.noun + u's', record.string(labelKey), holds))
            return;
        // A copy: the lamp that reported the group keeps a record of its own.
        known->append(record.deepCopy());
    }
    if (group)
        sendLampsStateChangedNotificationToDelegate();
}

// ---- tags ----

void EngineRoom::addTagLabelToKnownTagsForTag(const QString &label, quint64 mask)
{
    {
        std::lock_guard lock(m_registryMutex);
        if (!m_knownTags)
            m_knownTags.emplace();
        // The entire mask must match an existing tag. A known tag keeps its first label, and
        // returning here also avoids another round of tag requests for a repeated label reply.
        for (const PlistValue &value : m_knownTags->values())
            if (static_cast<quint64>(value.toDict().integer(tagKey)) == mask)
                return;
        // A tag is in use when some lamp's tag list has an entry with the same mask value.
        const auto holds = [](const PlistDict &lamp, const PlistDict &held) {
            const qint64 bit = held.integer(tagKey);
            return std::ranges::any_of(lamp.array(tagsKey).values(),
                                       [bit](const PlistValue &tag) { return tag.toDict().integer(tagKey) == bit; });
        };
        if (!makeRoomInKnownList(*m_knownTags, m_respondingLamps, u"tags"_s, label, holds))
            return;
        PlistDict tag;
        tag.insert(tagKey, static_cast<qint64>(mask));
        tag.insert(labelKey, label);
        tag.insert(idKey, label);
        m_knownTags->append(tag);
    }
    // Lamps may have reported this bit before its label was known, when it could not be turned
    // into a tag record. Asking again lets addTagsToLampWithID fill it in.
    sendGetTagsToAllLamps();
}

// Takes the lowest bit that no known tag uses: with tags 1 and 2 known, the new one gets 4. The
// tag is only returned, not recorded, so a second call before it is added to the known tags picks
// the same bit.
std::optional<PlistDict> EngineRoom::makeTagWithName(const QString &name) const
{
    for (int bit = 0; bit < 64; ++bit) {
        // The shift needs the 64-bit type, since a plain int would overflow at the higher bits.
        const quint64 value = quint64(1) << bit;
        logLine(LogLevel::Detailed, u"testing %1"_s.arg(value));
        if (!tagArrayForTags(value).isEmpty())
            continue;
        PlistDict tag;
        tag.insert(labelKey, name);
        tag.insert(idKey, name);
        tag.insert(tagKey, static_cast<qint64>(value));
        return tag;
    }
    logLine(LogLevel::Error, u"unable to make new tag - 64 exist already"_s);
    return std::nullopt;
}

// ---- made groups and locations ----

PlistDict EngineRoom::makeGroupWithName(const QString &name)
{
    // Only builds the record, with a new GUID and the current time; storing it and giving it to
    // lamps is left to the caller.
    return madeMembership(membershipKeys(Membership::Group), name);
}

PlistDict EngineRoom::makeLocationWithName(const QString &name)
{
    return madeMembership(membershipKeys(Membership::Location), name);
}

// ---- embargo ----

void EngineRoom::imposeTemporaryEmbargo()
{
    // The flag is set before the timer starts. Having this object as its context, the timer calls
    // nothing once the engine is destroyed, and it needs a running event loop to end the embargo.
    m_embargoGroupsAndLocations.store(true);
    // A precise timer: a coarse one may end the embargo up to 5 % early.
    QTimer::singleShot(m_options.groupEmbargo, Qt::PreciseTimer, this, &EngineRoom::liftEmbargoOnGroupsAndLocations);
}

void EngineRoom::liftEmbargoOnGroupsAndLocations()
{
    // Nothing is requested here; group data is taken up again from the next group reply.
    m_embargoGroupsAndLocations.store(false);
}

// Collects the known tags that share a bit with the mask, in list order: with 1, 2 and 4 known, a
// mask of 6 gives 2 and 4. An empty result means that no known tag uses those bits, which
// makeTagWithName reads as a free bit.
PlistArray EngineRoom::tagArrayForTags(quint64 mask) const
{
    PlistArray tags;
    std::lock_guard lock(m_registryMutex);
    if (!m_knownTags)
        return tags;
    for (const PlistValue &value : m_knownTags->values())
        if (static_cast<quint64>(value.toDict().integer(tagKey)) & mask)
            tags.append(value);
    return tags;
}

quint64 EngineRoom::nanosecondssinceepoch()
{
    // Whole seconds scaled to nanoseconds, so calls within the same second return the same value;
    // code that needs distinct numbers must use nextIntegerId.
    return static_cast<quint64>(QDateTime::currentSecsSinceEpoch()) * 1000000000ull;
}
