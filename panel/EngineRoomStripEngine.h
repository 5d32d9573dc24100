#pragma once

#include "panel/StripEngine.h"

#include <QObject>
#include <QPointer>

class EngineRoom;

// The engine as the control strips see it: each call is passed to the EngineRoom, and
// dropped once the engine has gone.
class EngineRoomStripEngine final : public QObject, public StripEngine
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EngineRoomStripEngine)

public:
    explicit EngineRoomStripEngine(EngineRoom *engine, QObject *parent = nullptr);

    void allOn(bool on) override;
    void lampOn(const QString &lampID, bool on) override;
    void groupOn(const QString &groupID, bool on) override;
    void locationOn(const QString &locationID, bool on) override;
    void tagOn(const QString &tagName, bool on) override;
    void sendSettingsToLamp(const PlistDict &settings, const QString &lampID) override;
    void sendSettingsToGroup(const PlistDict &settings, const QString &groupID) override;
    void sendSettingsToLocation(const PlistDict &settings, const QString &locationID) override;
    void sendSettingsToTag(const PlistDict &settings, const QString &tagName) override;
    void renameLampNewName(const QString &lampID, const QString &name) override;
    void renameGroupNewName(const QString &groupID, const QString &name) override;
    void renameLocationNewName(const QString &locationID, const QString &name) override;
    std::optional<PlistDict> lampWithID(const QString &lampID) const override;
    // A lamp's record (a multizone lamp's colour rolled up over its zones), a zone's
    // record, or the rolled-up settings of a group, location or tag.
    std::optional<PlistDict> currentSettingsForStrip(const QString &stripID, StripType type) const override;

private:
    QPointer<EngineRoom> m_engine;
};
