#pragma once

#include "foundation/PlistValue.h"

#include <QString>

#include <optional>

// The engine's lists of lamps, groups, locations and tags, each absent before its first
// record.
struct ScheduleTargetLists
{
    std::optional<PlistArray> lamps;
    std::optional<PlistArray> groups;
    std::optional<PlistArray> locations;
    std::optional<PlistArray> tags;
};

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

    // What a schedule can be aimed at, for the schedule editor's target pop-up.
    virtual ScheduleTargetLists targetLists() const { return {}; }
    // The identifier of what an integer tag names: "0" for 0, else the first lamp, group,
    // location or tag with that tag; nothing when none has it.
    virtual std::optional<QString> stripStyleIDforIntTag(qint64 tag) const
    {
        return tag == 0 ? std::optional<QString>(QStringLiteral("0")) : std::nullopt;
    }
};
