// Making, editing and removing groups, locations and tags on the lamps.
//
// Every operation first holds back the lamps' group reports (the embargo), so that the
// heartbeat's polling does not undo the new membership while the messages are on their
// way. The engine's records change at once: group and location assignments wait in the
// send queue, tag masks and tag labels go out straight away.
#include "engine/EngineRoom.h"

#include "engine/NetworkText.h"
#include "engine/RecordKeys.h"
#include "engine/StripIdentity.h"
#include "foundation/AlertPresenter.h"
#include "foundation/Log.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace RecordKeys;

namespace {

// What an edit of a group or of a location logs.
struct EditLogging {
    LogLevel editLogLevel;
    bool logZeroSend;
};

const EditLogging &editLoggingFor(Membership kind)
{
    static const EditLogging group{LogLevel::Detailed, true};
    static const EditLogging location{LogLevel::Packet, false};
    return kind == Membership::Group ? group : location;
}

// The alert that ends an edit or a deletion: "Edit Group Successful" with "Group Kitchen
// updated", "Delete Tag Successful" with "Tag Porch deleted", or, when nothing with that
// identifier or name is known, "Edit Group Failed" or "Delete Group Failed" with why.
enum class Change { Edit, Deletion };

struct ChangeOutcome {
    Change change;
    QString noun;                 // "group", "location", "tag"
    std::optional<QString> label; // the changed record's label; none when it is not known
    QString failure;              // the text when it is not known
};

std::optional<QString> labelOf(const std::optional<PlistDict> &record)
{
    return record ? std::optional(record->string(labelKey)) : std::nullopt;
}

QString capitalised(const QString &noun) { return noun.left(1).toUpper() + noun.mid(1); }

void presentOutcomeAlert(AlertPresenter *presenter, const ChangeOutcome &outcome)
{
    const bool edit = outcome.change == Change::Edit;
    const QString noun = capitalised(outcome.noun);
    const QString title = u"%1 %2 %3"_s.arg(edit ? u"Edit"_s : u"Delete"_s, noun,
                                           outcome.label ? u"Successful"_s : u"Failed"_s);
    const QString text = outcome.label ? u"%1 %2 %3"_s.arg(noun, *outcome.label, edit ? u"updated"_s : u"deleted"_s)
                                       : outcome.failure;
    if (!presenter) {
        logLine(LogLevel::Ordinary, title + u": "_s + NetworkText::escaped(text));
        return;
    }
    presenter->runModalAlert(title, text, {u"OK"_s});
}

QString describeStrips(const QList<const StripIdentity *> &strips)
{
    QStringList ids;
    for (const StripIdentity *strip : strips)
        if (strip)
            ids.append(NetworkText::escaped(strip->getID()));
    return u"("_s + ids.join(u", "_s) + u')';
}

// The lamps the strips stand for, in order: group strips and strips naming no lamp
// (zone strips, lamps that have gone) are skipped.
QList<PlistDict> lampsOfStrips(const EngineRoom &engine, const QList<const StripIdentity *> &strips)
{
    QList<PlistDict> lamps;
    for (const StripIdentity *strip : strips) {
        if (!strip || strip->isGroup())
            continue;
        if (auto lamp = engine.getRespondingLampWithID(strip->getID()))
            lamps.append(*lamp);
    }
    return lamps;
}

QList<PlistDict> allLamps(const EngineRoom &engine)
{
    QList<PlistDict> lamps;
    if (const auto list = engine.respondingLamps())
        for (const PlistValue &value : list->values())
            lamps.append(value.toDict());
    return lamps;
}

bool isAmong(const PlistDict &lamp, const QList<PlistDict> &lamps)
{
    return std::any_of(lamps.cbegin(), lamps.cend(), [&lamp](const PlistDict &l) { return l.isSameObject(lamp); });
}

// What a lamp is given when it leaves its group or location.
PlistDict zeroMembership(const MembershipKeys &texts)
{
    PlistDict record;
    record.insert(texts.guidKey, QByteArray(16, '\0'));
    record.insert(idKey, QString(32, u'0'));
    record.insert(labelKey, QString());
    record.insert(updatedAtKey, static_cast<qint64>(EngineRoom::nanosecondssinceepoch()));
    return record;
}

// Adds the tag to the lamp's "tags", starting a new list when it has none or an empty one.
// A lamp that holds the tag's bit already keeps its list as it is: a tag is never recorded
// twice on one lamp.
void appendTagToLamp(EngineRoom &engine, const PlistDict &tag, PlistDict lamp)
{
    const auto lock = engine.registryLock();
    const PlistValue tags = lamp.value(tagsKey);
    if (tags.isArray() && !tags.toArray().isEmpty()) {
        const qint64 bit = tag.integer(tagKey);
        PlistArray list = tags.toArray();
        if (std::ranges::none_of(list.values(),
                                 [bit](const PlistValue &held) { return held.toDict().integer(tagKey) == bit; }))
            list.append(tag);
        return;
    }
    PlistArray list;
    list.append(tag);
    lamp.insert(tagsKey, list);
}

void removeTagFromLamp(EngineRoom &engine, const PlistDict &tag, const PlistDict &lamp)
{
    const auto lock = engine.registryLock();
    PlistArray tags = lamp.array(tagsKey);
    for (qsizetype i = tags.size() - 1; i >= 0; --i)
        if (tags.at(i) == PlistValue(tag))
            tags.removeAt(i);
}

// Removes the first record of the list whose `key` is `value`.
void removeFirstRecord(std::optional<PlistArray> &list, const QString &key, const QString &value)
{
    if (!list)
        return;
    for (qsizetype i = 0; i < list->size(); ++i) {
        if (list->at(i).toDict().string(key) == value) {
            list->removeAt(i);
            return;
        }
    }
}

} // namespace

// ---- groups and locations ----

void EngineRoom::makeGroupNamed(const QList<const StripIdentity *> &strips, const QString &name)
{
    makeMembershipNamed(Membership::Group, strips, name);
}

void EngineRoom::makeLocationNamed(const QList<const StripIdentity *> &strips, const QString &name)
{
    makeMembershipNamed(Membership::Location, strips, name);
}

void EngineRoom::editGroupLamps(const QString &groupID, const QList<const StripIdentity *> &strips)
{
    editMembershipLamps(Membership::Group, groupID, strips);
}

void EngineRoom::editLocationLamps(const QString &locationID, const QList<const StripIdentity *> &strips)
{
    editMembershipLamps(Membership::Location, locationID, strips);
}

void EngineRoom::removeGroupWithID(const QString &groupID)
{
    removeMembershipWithID(Membership::Group, groupID);
}

void EngineRoom::removeLocationWithID(const QString &locationID)
{
    removeMembershipWithID(Membership::Location, locationID);
}

void EngineRoom::makeMembershipNamed(Membership kind, const QList<const StripIdentity *> &strips, const QString &name)
{
    const bool group = kind == Membership::Group;
    const MembershipKeys &texts = membershipKeys(kind);
    logLine(LogLevel::Packet, u"Engine room instructed to make %1 %2 with: %3"_s.arg(
                                  texts.noun, NetworkText::escaped(name), describeStrips(strips)));
    imposeTemporaryEmbargo();
    const PlistDict record = group ? makeGroupWithName(name) : makeLocationWithName(name);
    for (PlistDict lamp : lampsOfStrips(*this, strips)) {
        group ? sendSetGroupToLamp(record, lamp) : sendSetLocationToLamp(record, lamp);
        std::lock_guard lock(m_registryMutex);
        lamp.insert(texts.lampKey, record);
    }
    group ? addGroupToKnownGroups(record) : addLocationToKnownLocations(record);
}

// The panel passes only known identifiers. For one that is not known there is nothing to
// assign to the chosen lamps; lamps still recorded with it leave it all the same, and the
// alert says that the edit failed.
void EngineRoom::editMembershipLamps(Membership kind, const QString &recordID,
                                     const QList<const StripIdentity *> &strips)
{
    const QString &noun = membershipKeys(kind).noun;
    const std::optional<PlistDict> record = applyMembershipEdit(kind, recordID, strips);
    presentOutcomeAlert(m_alertPresenter,
                        {Change::Edit, noun, labelOf(record),
                         u"No %1 with the identifier %2 is known; no lamp was added to it."_s.arg(noun, recordID)});
}

std::optional<PlistDict> EngineRoom::applyMembershipEdit(Membership kind, const QString &recordID,
                                                         const QList<const StripIdentity *> &strips)
{
    const bool group = kind == Membership::Group;
    const MembershipKeys &texts = membershipKeys(kind);
    const EditLogging &logging = editLoggingFor(kind);
    logLine(logging.editLogLevel, u"Engine room instructed to edit %1 %2 with: %3"_s.arg(
                                      texts.noun, NetworkText::escaped(recordID), describeStrips(strips)));
    imposeTemporaryEmbargo();
    std::optional<PlistDict> record = group ? groupWithID(recordID) : locationWithID(recordID);
    QList<PlistDict> selected;
    if (record) {
        {
            std::lock_guard lock(m_registryMutex);
            record->insert(updatedAtKey, static_cast<qint64>(nanosecondssinceepoch()));
        }
        for (PlistDict lamp : lampsOfStrips(*this, strips)) {
            group ? sendSetGroupToLamp(*record, lamp) : sendSetLocationToLamp(*record, lamp);
            selected.append(lamp);
            std::lock_guard lock(m_registryMutex);
            lamp.insert(texts.lampKey, *record);
        }
    } else {
        logLine(LogLevel::Error, u"no known %1 %2"_s.arg(texts.noun, NetworkText::escaped(recordID)));
    }

    for (PlistDict lamp : allLamps(*this)) {
        if (isAmong(lamp, selected) || !lamp.contains(texts.lampKey) ||
            lamp.dict(texts.lampKey).string(idKey) != recordID)
            continue;
        const QString label = NetworkText::escaped(lamp.string(labelKey));
        logLine(LogLevel::Packet, u"removing %1 from lamp %2"_s.arg(texts.noun, label));
        const PlistDict zero = zeroMembership(texts);
        if (logging.logZeroSend)
            logLine(LogLevel::Packet, u"sending zero group to lamp %1"_s.arg(label));
        group ? sendSetGroupToLamp(zero, lamp) : sendSetLocationToLamp(zero, lamp);
        std::lock_guard lock(m_registryMutex);
        lamp.remove(texts.lampKey);
    }
    return record;
}

// Every lamp of the group or location leaves it; once it is gone from the known ones the
// alert reports the deletion.
void EngineRoom::removeMembershipWithID(Membership kind, const QString &recordID)
{
    const MembershipKeys &texts = membershipKeys(kind);
    logLine(LogLevel::Packet,
            u"Engine room instructed to remove %1 %2"_s.arg(texts.noun, NetworkText::escaped(recordID)));
    imposeTemporaryEmbargo();
    const std::optional<PlistDict> record = applyMembershipEdit(kind, recordID, {});
    {
        std::lock_guard lock(m_registryMutex);
        removeFirstRecord(kind == Membership::Group ? m_knownGroups : m_knownLocations, idKey, recordID);
    }
    presentOutcomeAlert(m_alertPresenter,
                        {Change::Deletion, texts.noun, labelOf(record),
                         u"No %1 with the identifier %2 is known, so none was deleted."_s.arg(texts.noun, recordID)});
}

// ---- tags ----

void EngineRoom::makeTagNamed(const QList<const StripIdentity *> &strips, const QString &name)
{
    logLine(LogLevel::Packet, u"Engine room instructed to make tag %1 with: %2"_s.arg(NetworkText::escaped(name),
                                                                                   describeStrips(strips)));
    imposeTemporaryEmbargo();
    const std::optional<PlistDict> tag = makeTagWithName(name);
    if (!tag)
        return;
    const auto bit = static_cast<quint64>(tag->integer(tagKey));
    const QString label = tag->string(labelKey);
    for (const PlistDict &lamp : lampsOfStrips(*this, strips)) {
        sendAddTagToLamp(bit, lamp);
        sendSetTagLabelForTagToLamp(label, bit, lamp);
        appendTagToLamp(*this, *tag, lamp);
    }
    addTagLabelToKnownTagsForTag(label, bit);
}

// As for groups: an unknown tag name has no bit, so nothing is sent and the alert says
// that the edit failed.
void EngineRoom::editTagLamps(const QString &name, const QList<const StripIdentity *> &strips)
{
    const std::optional<PlistDict> tag = applyTagEdit(name, strips);
    presentOutcomeAlert(m_alertPresenter, {Change::Edit, u"tag"_s, labelOf(tag),
                                           u"No tag named %1 is known; no lamp was changed."_s.arg(name)});
}

std::optional<PlistDict> EngineRoom::applyTagEdit(const QString &name, const QList<const StripIdentity *> &strips)
{
    logLine(LogLevel::Packet, u"Engine room instructed to edit tag %1 with: %2"_s.arg(NetworkText::escaped(name),
                                                                                   describeStrips(strips)));
    imposeTemporaryEmbargo();
    const std::optional<PlistDict> tag = tagNamed(name);
    if (!tag) {
        logLine(LogLevel::Error, u"no known tag %1"_s.arg(NetworkText::escaped(name)));
        return tag;
    }
    const auto bit = static_cast<quint64>(tag->integer(tagKey));
    QList<PlistDict> selected;
    for (const PlistDict &lamp : lampsOfStrips(*this, strips)) {
        sendAddTagToLamp(bit, lamp);
        selected.append(lamp);
        appendTagToLamp(*this, *tag, lamp);
    }
    for (const PlistDict &lamp : allLamps(*this)) {
        if (isAmong(lamp, selected) || !lamp.value(tagsKey).isArray())
            continue;
        sendSubtractTagFromLamp(bit, lamp);
        removeTagFromLamp(*this, *tag, lamp);
    }
    return tag;
}

// Every lamp loses the tag, then every lamp is sent the blank label for its bit, and the
// alert reports the deletion.
void EngineRoom::removeTag(const QString &name)
{
    logLine(LogLevel::Packet, u"Engine room instructed to remove tag %1"_s.arg(NetworkText::escaped(name)));
    imposeTemporaryEmbargo();
    const std::optional<PlistDict> tag = applyTagEdit(name, {});
    if (tag) {
        {
            std::lock_guard lock(m_registryMutex);
            removeFirstRecord(m_knownTags, labelKey, name);
        }
        const auto bit = static_cast<quint64>(tag->integer(tagKey));
        for (const PlistDict &lamp : allLamps(*this))
            sendSetTagLabelForTagToLamp(QString(), bit, lamp);
    }
    presentOutcomeAlert(m_alertPresenter, {Change::Deletion, u"tag"_s, labelOf(tag),
                                           u"No tag named %1 is known, so none was deleted."_s.arg(name)});
}
