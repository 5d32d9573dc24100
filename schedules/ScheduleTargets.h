#pragma once

#include "foundation/PlistValue.h"

#include <QString>

// What a schedule acts on: the engine's power and settings commands by target
// identifier, the stored presets and the control strips' effects.
class ScheduleTargets
{
public:
    virtual ~ScheduleTargets() = default;

    virtual void lampOn(const QString &lampID, bool on) = 0;
    // "0", or a group, location or tag identifier.
    virtual void groupOn(const QString &groupID, bool on) = 0;
    virtual void sendSettingsToLamp(const PlistDict &settings, const QString &lampID) = 0;
    virtual void sendSettingsToGroup(const PlistDict &settings, const QString &groupID) = 0;
    // Recalls the preset at `position` of the stored "presets".
    virtual void implementPreset(int position) = 0;
    // Starts the effect named `effectName` on the lamp strip with `stripID`, else on the
    // group strip with it. False when the panel has neither.
    virtual bool startEffectOnStrip(const QString &stripID, const QString &effectName) = 0;
};
