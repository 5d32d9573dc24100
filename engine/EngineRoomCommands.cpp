// Commands that change lamps: power, settings and renames, addressed by target
// identifier (a lamp, a zone, a group, a location, a tag, or "0" for every lamp).
//
// Power, colour and label messages go out at once from the caller's thread; group and
// location assignments go through the send queue. After sending, the commanded power
// and the colour values the settings held are written into the lamp (or zone) records,
// so that the next change builds on them before the lamp reports back.
#include "engine/EngineRoom.h"

#include "engine/NetworkText.h"
#include "engine/RecordKeys.h"
#include "foundation/Dispatch.h"
#include "foundation/Log.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace RecordKeys;

namespace {

bool holdsAnyColour(const PlistDict &settings)
{
    return std::ranges::any_of(colourKeys, [&](const QString &key) { return settings.contains(key); });
}

bool holdsAllColours(const PlistDict &settings)
{
    return std::ranges::all_of(colourKeys, [&](const QString &key) { return settings.contains(key); });
}

// The colour values the settings hold, written into a lamp or zone record (shared).
void copyColourValues(const PlistDict &settings, PlistDict record)
{
    for (const QString &key : colourKeys)
        if (settings.contains(key))
            record.insert(key, settings.value(key));
}

// Handles to the records of a list, taken under the lock so that the list may grow
// while the caller works through them.
QList<PlistDict> recordsOf(const EngineRoom &engine, const std::optional<PlistArray> &list)
{
    QList<PlistDict> records;
    if (!list)
        return records;
    auto lock = engine.registryLock();
    for (const PlistValue &value : list->values())
        records.append(value.toDict());
    return records;
}

// The last record of that zone in the lamp's list, should the list ever hold two.
std::optional<PlistDict> lastZoneRecord(const PlistDict &lamp, qint64 zone)
{
    std::optional<PlistDict> found;
    for (const PlistValue &value : lamp.array(zonesKey).values())
        if (value.toDict().integer(zoneKey) == zone)
            found = value.toDict();
    return found;
}

void logUnknownTarget(const QString &kind, const QString &identifier)
{
    logLine(LogLevel::Ordinary,
            u"no %1 %2 is known; nothing sent"_s.arg(kind, NetworkText::escaped(identifier)));
}

// The members of a known tag or location; none, and a log line, for an unknown one.
QList<PlistDict> tagMembers(const EngineRoom &engine, const QString &name)
{
    if (engine.tagNamed(name))
        return recordsOf(engine, engine.lightsArrayForTag(name));
    logUnknownTarget(u"tag"_s, name);
    return {};
}

QList<PlistDict> locationMembers(const EngineRoom &engine, const QString &locationID)
{
    if (engine.locationWithID(locationID))
        return recordsOf(engine, engine.lightsArrayForLocation(locationID));
    logUnknownTarget(u"location"_s, locationID);
    return {};
}

} // namespace

// Found through the index by identifier, so that a command to one lamp costs the same
// however many lamps there are. Every "id" is 16 digits (or empty), so a 12-digit
// identifier only ever names lamps through its longer form.
QList<PlistDict> EngineRoom::lampsMatching(const QString &lampID, bool twelveDigitForm) const
{
    std::lock_guard lock(m_registryMutex);
    QList<PlistDict> matches = m_lampsByID.value(lampID);
    if (twelveDigitForm && lampID.size() == 12)
        matches.append(m_lampsByID.value(lampID + u"0000"_s));
    return matches;
}

bool EngineRoom::commandPowerToLamp(bool on, const PlistDict &lamp)
{
    sendPowerToLamp(on, lamp);
    std::lock_guard lock(m_registryMutex);
    if (!lamp.contains(addressKey))
        return false;
    const bool changed = lamp.boolean(onoffKey) != on;
    PlistDict(lamp).insert(onoffKey, on);
    return changed;
}

bool EngineRoom::commandPowerToLamps(const QList<PlistDict> &lamps, bool on)
{
    bool recorded = false;
    for (const PlistDict &lamp : lamps)
        recorded = commandPowerToLamp(on, lamp) || recorded;
    return recorded;
}

// The lamp's confirming report then equals the record and tells nobody, so the change is
// told here: once for all the commands of one turn of the main thread's event loop, and
// never from inside the caller's own call.
void EngineRoom::tellPowerRecorded(bool recorded)
{
    if (!recorded || m_powerNoticePending.exchange(true))
        return;
    QPointer<EngineRoom> self(this);
    Dispatch::onMainThread([self] {
        if (!self)
            return;
        self->m_powerNoticePending.store(false);
        self->sendLampsStateChangedNotificationToDelegate();
    });
}

void EngineRoom::commandColourToLampZone(const PlistDict &settings, const PlistDict &lamp, qint64 zone)
{
    sendColourToLampZone(settings, lamp, zone);
    std::lock_guard lock(m_registryMutex);
    if (!lamp.contains(addressKey))
        return;
    if (const auto record = lastZoneRecord(lamp, zone))
        copyColourValues(settings, *record);
}

void EngineRoom::commandColourToLamp(const PlistDict &settings, const PlistDict &lamp)
{
    QList<qint64> zones;
    bool fanOut = false;
    {
        std::lock_guard lock(m_registryMutex);
        fanOut = lamp.contains(zonesKey) && !holdsAllColours(settings);
        if (fanOut) {
            for (const PlistValue &value : lamp.array(zonesKey).values())
                zones.append(value.toDict().integer(zoneKey));
            std::ranges::sort(zones);
        }
    }
    if (fanOut) {
        for (qint64 zone : zones)
            commandColourToLampZone(settings, lamp, zone);
        return;
    }
    sendColourToLamp(settings, lamp);
    std::lock_guard lock(m_registryMutex);
    if (!lamp.contains(addressKey))
        return;
    copyColourValues(settings, lamp);
    // The zones take the whole-lamp colour as well, so that a later partial change fans
    // out the colour the lamp shows rather than the zones' old one.
    for (const PlistValue &zone : lamp.array(zonesKey).values())
        copyColourValues(settings, zone.toDict());
}

bool EngineRoom::applySettingsToLamps(const PlistDict &settings, const QList<PlistDict> &lamps)
{
    bool powerRecorded = false;
    for (const PlistDict &lamp : lamps) {
        if (settings.contains(onoffKey)) {
            const bool on = settings.boolean(onoffKey);
            bool recorded = false;
            {
                std::lock_guard lock(m_registryMutex);
                recorded = lamp.boolean(onoffKey);
            }
            if (on != recorded)
                powerRecorded = commandPowerToLamp(on, lamp) || powerRecorded;
        }
        if (holdsAnyColour(settings))
            commandColourToLamp(settings, lamp);
    }
    return powerRecorded;
}

// ---- power ----

void EngineRoom::allOn(bool on)
{
    tellPowerRecorded(commandPowerToLamps(recordsOf(*this, respondingLamps()), on));
}

void EngineRoom::lampOn(const QString &lampID, bool on)
{
    tellPowerRecorded(commandPowerToLamps(lampsMatching(lampID, false), on));
}

void EngineRoom::groupOn(const QString &groupID, bool on)
{
    bool known = false;
    bool recorded = false;
    if (groupID == u"0"_s) {
        known = true;
        recorded = commandPowerToLamps(recordsOf(*this, respondingLamps()), on);
    }
    if (groupWithID(groupID)) {
        known = true;
        recorded = commandPowerToLamps(recordsOf(*this, lightsArrayForGroup(groupID)), on) || recorded;
    }
    if (locationWithID(groupID)) {
        known = true;
        recorded = commandPowerToLamps(locationMembers(*this, groupID), on) || recorded;
    }
    if (tagNamed(groupID)) {
        known = true;
        recorded = commandPowerToLamps(tagMembers(*this, groupID), on) || recorded;
    }
    if (!known)
        logUnknownTarget(u"group, location or tag"_s, groupID);
    tellPowerRecorded(recorded);
}

void EngineRoom::tagOn(const QString &tagName, bool on)
{
    tellPowerRecorded(commandPowerToLamps(tagMembers(*this, tagName), on));
}

void EngineRoom::locationOn(const QString &locationID, bool on)
{
    tellPowerRecorded(commandPowerToLamps(locationMembers(*this, locationID), on));
}

// ---- settings ----

void EngineRoom::sendSettingsToLamp(const PlistDict &settings, const QString &lampID)
{
    const qsizetype dash = lampID.indexOf(u'-');
    if (dash < 0) {
        tellPowerRecorded(applySettingsToLamps(settings, lampsMatching(lampID, true)));
        return;
    }
    // A zone takes colour only; its number is read like any numeric text ("3" is 3).
    if (!holdsAnyColour(settings))
        return;
    const qint64 zone = PlistValue(lampID.mid(dash + 1)).toInteger();
    for (const PlistDict &lamp : lampsMatching(lampID.left(dash), true))
        commandColourToLampZone(settings, lamp, zone);
}

void EngineRoom::sendSettingsToGroup(const PlistDict &settings, const QString &groupID)
{
    std::optional<PlistArray> members;
    if (groupID == u"0"_s) {
        members = respondingLamps();
    } else {
        // A location wins over a group of the same identifier, and a tag over both.
        if (groupWithID(groupID))
            members = lightsArrayForGroup(groupID);
        if (locationWithID(groupID))
            members = lightsArrayForLocation(groupID);
        if (tagNamed(groupID))
            members = lightsArrayForTag(groupID);
        if (!members)
            logUnknownTarget(u"group, location or tag"_s, groupID);
    }
    tellPowerRecorded(applySettingsToLamps(settings, recordsOf(*this, members)));
}

void EngineRoom::sendSettingsToTag(const PlistDict &settings, const QString &tagName)
{
    tellPowerRecorded(applySettingsToLamps(settings, tagMembers(*this, tagName)));
}

void EngineRoom::sendSettingsToLocation(const PlistDict &settings, const QString &locationID)
{
    tellPowerRecorded(applySettingsToLamps(settings, locationMembers(*this, locationID)));
}

// ---- renames ----

void EngineRoom::renameLampNewName(const QString &lampID, const QString &name)
{
    for (const PlistDict &lamp : lampsMatching(lampID, false))
        sendSetLabelToLamp(name, lamp);
}

void EngineRoom::renameMembership(Membership kind, const QString &recordID, const QString &name)
{
    const bool group = kind == Membership::Group;
    const QList<PlistDict> records = recordsOf(*this, group ? groupsArray() : locationssArray());
    bool known = false;
    for (const PlistDict &record : records) {
        {
            std::lock_guard lock(m_registryMutex);
            if (record.string(idKey) != recordID)
                continue;
            // The update time stays: lamps take the assignment with the stored one.
            PlistDict(record).insert(labelKey, name);
        }
        known = true;
        const auto members = group ? lightsArrayForGroup(recordID) : lightsArrayForLocation(recordID);
        for (const PlistDict &lamp : recordsOf(*this, members)) {
            if (group)
                sendSetGroupToLamp(record, lamp);
            else
                sendSetLocationToLamp(record, lamp);
        }
    }
    if (!known)
        logUnknownTarget(membershipKeys(kind).noun, recordID);
}

void EngineRoom::renameGroupNewName(const QString &groupID, const QString &name)
{
    renameMembership(Membership::Group, groupID, name);
}

void EngineRoom::renameLocationNewName(const QString &locationID, const QString &name)
{
    renameMembership(Membership::Location, locationID, name);
}
