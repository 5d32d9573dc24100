/*
 * Forwards strip commands to an EngineRoom and turns into a no-op once that object is destroyed:
 * the QPointer then reads null, commands do nothing and queries return nullopt. Switching, sending
 * and renaming pass their arguments on unchanged. The logic of its own is in
 * currentSettingsForStrip, which chooses the engine query by strip type, takes a zone strip's id
 * apart and searches the lamp's record for that zone.
 */
#include "panel/EngineRoomStripEngine.h"

#include "engine/EngineRoom.h"
#include "engine/RecordKeys.h"

using namespace Qt::StringLiterals;

EngineRoomStripEngine::EngineRoomStripEngine(EngineRoom *engine, QObject *parent) : QObject(parent), m_engine(engine)
{
}

void EngineRoomStripEngine::allOn(bool on)
{
    if (m_engine)
        m_engine->allOn(on);
}

void EngineRoomStripEngine::lampOn(const QString &lampID, bool on)
{
    if (m_engine)
        m_engine->lampOn(lampID, on);
}

void EngineRoomStripEngine::groupOn(const QString &groupID, bool on)
{
    if (m_engine)
        m_engine->groupOn(groupID, on);
}

void EngineRoomStripEngine::locationOn(const QString &locationID, bool on)
{
    if (m_engine)
        m_engine->locationOn(locationID, on);
}

void EngineRoomStripEngine::tagOn(const QString &tagName, bool on)
{
    if (m_engine)
        m_engine->tagOn(tagName, on);
}

void EngineRoomStripEngine::sendSettingsToLamp(const PlistDict &settings, const QString &lampID)
{
    if (m_engine)
        m_engine->sendSettingsToLamp(settings, lampID);
}

void EngineRoomStripEngine::sendSettingsToGroup(const PlistDict &settings, const QString &groupID)
{
    if (m_engine)
        m_engine->sendSettingsToGroup(settings, groupID);
}

void EngineRoomStripEngine::sendSettingsToLocation(const PlistDict &settings, const QString &locationID)
{
    if (m_engine)
        m_engine->sendSettingsToLocation(settings, locationID);
}

void EngineRoomStripEngine::sendSettingsToTag(const PlistDict &settings, const QString &tagName)
{
    if (m_engine)
        m_engine->sendSettingsToTag(settings, tagName);
}

void EngineRoomStripEngine::renameLampNewName(const QString &lampID, const QString &name)
{
    if (m_engine)
        m_engine->renameLampNewName(lampID, name);
}

void EngineRoomStripEngine::renameGroupNewName(const QString &groupID, const QString &name)
{
    if (m_engine)
        m_engine->renameGroupNewName(groupID, name);
}

void EngineRoomStripEngine::renameLocationNewName(const QString &locationID, const QString &name)
{
    if (m_engine)
        m_engine->renameLocationNewName(locationID, name);
}

std::optional<PlistDict> EngineRoomStripEngine::lampWithID(const QString &lampID) const
{
    if (!m_engine)
        return std::nullopt;
    // Hands on the engine's record as it comes; currentSettingsForStrip makes a deep copy of it
    // instead.
    return m_engine->lampWithID(lampID);
}

std::optional<PlistDict> EngineRoomStripEngine::currentSettingsForStrip(const QString &stripID, StripType type) const
{
    if (!m_engine)
        return std::nullopt;
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when StripType grows. A type without a case would reach the lamp lookup below.
    switch (type) {
    case StripType::Group:
        return m_engine->settingsForGroup(stripID);
    case StripType::Location:
        return m_engine->settingsForLocation(stripID);
    case StripType::Tag:
        return m_engine->settingsForTag(stripID);
    case StripType::Zone: {
        // A zone strip's id is the lamp's id, a dash and the zone number: "A1-3" means zone 3 of
        // lamp "A1". The split is at the first dash, so the lamp's id must not contain one.
        const qsizetype dash = stripID.indexOf(u'-');
        const std::optional<PlistDict> lamp = m_engine->lampWithID(stripID.left(dash));
        // Without a dash, left(-1) returns the whole string and the lookup runs on that, but its
        // result is dropped here.
        if (!lamp || dash < 0)
            return std::nullopt;
        bool isNumber = false;
        const qint64 zone = stripID.mid(dash + 1).toLongLong(&isNumber);
        // A failed conversion yields 0, so without this test an id such as "A1-x" would be
        // answered with zone 0.
        if (!isNumber)
            return std::nullopt;
        std::optional<PlistDict> found;
        // Entries that are not dictionaries are skipped, and the last match wins if a number
        // occurs twice. With no match the result stays empty.
        for (const PlistValue &entry : lamp->array(RecordKeys::zonesKey).values()) {
            if (entry.isDict() && entry.toDict().integer(RecordKeys::zoneKey) == zone)
                found = entry.toDict().deepCopy();
        }
        return found;
    }
    // A strip without a type is looked up by its id as a lamp.
    case StripType::None:
    case StripType::Lamp:
        break;
    }
    std::optional<PlistDict> lamp = m_engine->lampWithID(stripID);
    // The presence of the key decides, not the number of zones, so a record with an empty zone
    // list is rolled up too.
    if (lamp && lamp->contains(RecordKeys::zonesKey)) {
        PlistDict rolled = m_engine->settingsForMultiZoneLamp(*lamp);
        // The on/off state is taken from the lamp's own record and put over the rolled-up
        // settings; a record without one leaves them as they came.
        if (lamp->contains(RecordKeys::onoffKey))
            rolled.insert(RecordKeys::onoffKey, lamp->value(RecordKeys::onoffKey));
        return rolled;
    }
    return lamp ? std::optional<PlistDict>(lamp->deepCopy()) : std::nullopt;
}
