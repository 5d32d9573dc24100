#pragma once

#include "foundation/PlistValue.h"

#include <QString>

#include <optional>

// What the timeline chart asks of the lamps: the member lamp records ("id", "label")
// of a group, location or tag ("0" for all lamps), and the current settings of a
// lamp's control strip (saturation as whiteness), nothing when it has no strip.
class ScheduleLampDirectory
{
public:
    virtual ~ScheduleLampDirectory() = default;

    virtual std::optional<PlistArray> lightsArrayForGroup(const QString &groupID) const = 0;
    virtual std::optional<PlistDict> getSettingsForLampID(const QString &lampID) const = 0;
};
