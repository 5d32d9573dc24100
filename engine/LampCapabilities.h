#pragma once

#include "foundation/PlistValue.h"

#include <QFlags>

// What a lamp can show, kept as an integer in a lamp record under "capabilities"
// and handed to the control strips and colour wells.
enum class LampCapability : int {
    HueAndSaturation = 1, // the lamp shows colours
    Brightness = 2,
    WhiteTemperature = 4,
};
Q_DECLARE_FLAGS(LampCapabilities, LampCapability)
Q_DECLARE_OPERATORS_FOR_FLAGS(LampCapabilities)

// A colour product can do everything; every other product only brightness.
inline constexpr LampCapabilities colourLampCapabilities =
    LampCapability::HueAndSaturation | LampCapability::Brightness | LampCapability::WhiteTemperature;
inline constexpr LampCapabilities plainLampCapabilities = LampCapability::Brightness;

inline const QString lampCapabilitiesKey = QStringLiteral("capabilities");

// The capabilities a lamp record states; a record that has not learnt them yet
// (no version reply so far) counts as able to do everything.
inline LampCapabilities lampCapabilitiesOfRecord(const PlistDict &lamp)
{
    if (!lamp.contains(lampCapabilitiesKey))
        return colourLampCapabilities;
    return LampCapabilities::fromInt(static_cast<int>(lamp.integer(lampCapabilitiesKey)));
}
