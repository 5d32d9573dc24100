#pragma once

#include "foundation/PlistValue.h"
#include "panel/StripType.h"

#include <QString>

#include <optional>

// The engine as a control strip uses it: power, settings and renames by target
// identifier, and the records a strip reads. Settings are StripSettings dictionaries
// ("brightness", "colour", "saturation", "warmth", "onoff", "duration"). Implementers
// derive from QObject as well, so that a strip can tell when its engine has gone.
class StripEngine
{
public:
    virtual ~StripEngine() = default;

    virtual void allOn(bool on) = 0;
    virtual void lampOn(const QString &lampID, bool on) = 0;
    virtual void groupOn(const QString &groupID, bool on) = 0;
    virtual void locationOn(const QString &locationID, bool on) = 0;
    virtual void tagOn(const QString &tagName, bool on) = 0;

    // A lamp or zone identifier.
    virtual void sendSettingsToLamp(const PlistDict &settings, const QString &lampID) = 0;
    // "0", or a group, location or tag identifier.
    virtual void sendSettingsToGroup(const PlistDict &settings, const QString &groupID) = 0;
    virtual void sendSettingsToLocation(const PlistDict &settings, const QString &locationID) = 0;
    virtual void sendSettingsToTag(const PlistDict &settings, const QString &tagName) = 0;

    virtual void renameLampNewName(const QString &lampID, const QString &name) = 0;
    virtual void renameGroupNewName(const QString &groupID, const QString &name) = 0;
    virtual void renameLocationNewName(const QString &locationID, const QString &name) = 0;

    // The responding lamp's record, or nothing.
    virtual std::optional<PlistDict> lampWithID(const QString &lampID) const = 0;
    // What the engine knows now of the target a strip stands for, in StripSettings
    // keys: a lamp's record, a zone's record, or a group's, location's or tag's rolled-up
    // settings ("0" for all lamps). Nothing when it knows none.
    virtual std::optional<PlistDict> currentSettingsForStrip(const QString &stripID, StripType type) const = 0;
};
