// Group, location and tag records: learnt from the lamps' replies, made for the user's
// new groups, locations and tags, and the embargo on group data after an edit.
#include "engine/EngineRoom.h"

#include "engine/LabelField.h"
#include "engine/LifxFrame.h"
#include "engine/LifxMessage.h"
#include "engine/RecordKeys.h"
#include "foundation/Log.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <atomic>

using namespace Qt::StringLiterals;

namespace {

using RecordKeys::idKey;
using RecordKeys::labelKey;
const QString noGuidID = u"00000000000000000000000000000000"_s;

// The keys and log line that tell a group from a location.
struct MembershipKeys {
    QString guidKey;   // in the record
    QString lampKey;   // in a lamp record
    QString mismatchLine;
};

const MembershipKeys &groupKeys()
{
    static const MembershipKeys m{u"groupguid"_s, u"group"_s,
                              u"groups found on bulbs with matching guid's but not matching labels. (We may be in the "
                              u"middle of updating groups which would explain this ) Glowmere should check the updated "
                              u"dates and update the older one. This functionality is not implemented yet. You may see "
                              u"both groups or one."_s};
    return m;
}

const MembershipKeys &locationKeys()
{
    static const MembershipKeys m{u"locationguid"_s, u"location"_s,
                              u"Locations found on bulbs with matching guid's but not matching labels. Glowmere should "
                              u"check the updated dates and update the older one. This functionality is not implemented "
                              u"yet. You may see both Locations or one."_s};
    return m;
}

const MembershipKeys &keysFor(bool group)
{
    return group ? groupKeys() : locationKeys();
}

// A number for a new group or location record: the current whole second in nanoseconds,
// or one more than the last number handed out when that is not larger, so that no two
// records of a run share one.
qint64 nextIntegerId()
{
    static std::atomic<qint64> last{0};
    const auto now = static_cast<qint64>(EngineRoom::nanosecondssinceepoch());
    qint64 previous = last.load();
    qint64 next = 0;
    do {
        next = std::max(now, previous + 1);
    } while (!last.compare_exchange_weak(previous, next));
    return next;
}

PlistDict membershipRecord(const MembershipKeys &kind, const QByteArray &guid, const QString &label, qint64 updatedAt)
{
    PlistDict record;
    record.insert(kind.guidKey, guid);
    record.insert(labelKey, label);
    record.insert(u"updated_at"_s, updatedAt);
    record.insert(idKey, LifxFrame::idFromMac(guid));
    record.insert(u"integerId"_s, nextIntegerId());
    return record;
}

bool sameMembership(const MembershipKeys &kind, const PlistDict &a, const PlistDict &b)
{
    return a.data(kind.guidKey) == b.data(kind.guidKey) && a.string(labelKey) == b.string(labelKey);
}

PlistDict madeMembership(const MembershipKeys &kind, const QString &name)
{
    QByteArray guid;
    for (int i = 0; i < 4; ++i) {
        char bytes[4];
        qToLittleEndian(QRandomGenerator::global()->generate(), bytes);
        guid.append(bytes, 4);
    }
    return membershipRecord(kind, guid, name, static_cast<qint64>(EngineRoom::nanosecondssinceepoch()));
}

void logKnownListFull(const QString &what, const QString &label)
{
    logLine(LogLevel::Error, u"known %1 are full (%2); \"%3\" is not kept"_s.arg(what)
                                 .arg(EngineRoom::knownRecordCap)
                                 .arg(label));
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

void EngineRoom::addMembershipFromReply(Membership membership, const QByteArray &payload, const QString &lampID)
{
    const MembershipKeys &kind = keysFor(membership == Membership::Group);
    const QByteArray guid = payload.left(16);
    const auto label = LabelField::stringFromData(payload.mid(16, LifxMessage::labelFieldSize));
    if (!label)
        return;
    const auto updatedAt = static_cast<qint64>(LifxFrame::u64(payload, 48));
    const PlistDict record = membershipRecord(kind, guid, *label, updatedAt);
    if (record.string(idKey) == noGuidID)
        return;
    if (membership == Membership::Group && embargoGroupsAndLocations())
        return;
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

void EngineRoom::addMembershipToLampWithID(Membership membership, const PlistDict &record, const QString &lampID)
{
    const MembershipKeys &kind = keysFor(membership == Membership::Group);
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

void EngineRoom::addMembershipToKnownList(Membership membership, const PlistDict &record)
{
    const bool group = membership == Membership::Group;
    const MembershipKeys &kind = keysFor(group);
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
                logLine(LogLevel::Ordinary, kind.mismatchLine);
            return;
        }
        if (known->size() >= knownRecordCap) {
            logKnownListFull(group ? u"groups"_s : u"locations"_s, record.string(labelKey));
            return;
        }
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
        for (const PlistValue &value : m_knownTags->values())
            if (static_cast<quint64>(value.toDict().integer(u"tag"_s)) == mask)
                return;
        if (m_knownTags->size() >= knownRecordCap) {
            logKnownListFull(u"tags"_s, label);
            return;
        }
        PlistDict tag;
        tag.insert(u"tag"_s, static_cast<qint64>(mask));
        tag.insert(labelKey, label);
        tag.insert(idKey, label);
        m_knownTags->append(tag);
    }
    sendGetTagsToAllLamps();
}

std::optional<PlistDict> EngineRoom::makeTagWithName(const QString &name) const
{
    for (int bit = 0; bit < 64; ++bit) {
        const quint64 value = quint64(1) << bit;
        logLine(LogLevel::Detailed, u"testing %1"_s.arg(value));
        if (!tagArrayForTags(value).isEmpty())
            continue;
        PlistDict tag;
        tag.insert(labelKey, name);
        tag.insert(idKey, name);
        tag.insert(u"tag"_s, static_cast<qint64>(value));
        return tag;
    }
    logLine(LogLevel::Error, u"unable to make new tag - 64 exist already"_s);
    return std::nullopt;
}

// ---- made groups and locations ----

PlistDict EngineRoom::makeGroupWithName(const QString &name)
{
    return madeMembership(groupKeys(), name);
}

PlistDict EngineRoom::makeLocationWithName(const QString &name)
{
    return madeMembership(locationKeys(), name);
}

// ---- embargo ----

void EngineRoom::imposeTemporaryEmbargo()
{
    m_embargoGroupsAndLocations.store(true);
    // A precise timer: a coarse one may end the embargo up to 5 % early.
    QTimer::singleShot(m_options.groupEmbargo, Qt::PreciseTimer, this, &EngineRoom::liftEmbargoOnGroupsAndLocations);
}

void EngineRoom::liftEmbargoOnGroupsAndLocations()
{
    m_embargoGroupsAndLocations.store(false);
}

PlistArray EngineRoom::tagArrayForTags(quint64 mask) const
{
    PlistArray tags;
    std::lock_guard lock(m_registryMutex);
    if (!m_knownTags)
        return tags;
    for (const PlistValue &value : m_knownTags->values())
        if (static_cast<quint64>(value.toDict().integer(u"tag"_s)) & mask)
            tags.append(value);
    return tags;
}

quint64 EngineRoom::nanosecondssinceepoch()
{
    return static_cast<quint64>(QDateTime::currentSecsSinceEpoch()) * 1000000000ull;
}
