#pragma once

#include <QtGlobal>

#include <optional>

// Conversions between the application's colour units and the lamps' 16-bit units.
//
// Application units: "colour" is the hue 0..65535, "saturation" is whiteness 0..255
// (0 full colour, 255 white), "brightness" 0..255, "warmth" 9000 minus the kelvin value.
// Brightness and whiteness go out ×257, so that the top of the application's range is
// the lamp's top (255 is 65535), and read back as the nearest step of 257: every value
// in range survives the round trip unchanged.
namespace LifxUnits {

struct WireColour {
    quint16 hue = 0;
    quint16 saturation = 0;
    quint16 brightness = 0;
    quint16 kelvin = 0;
    quint32 durationMs = 0;
    friend bool operator==(const WireColour &, const WireColour &) = default;
};

struct AppColour {
    int colour = 0;
    int saturation = 0;
    int brightness = 0;
    int warmth = 0;
    friend bool operator==(const AppColour &, const AppColour &) = default;
};

// Each value is truncated toward zero and written as its low 16 bits; the duration
// (seconds) becomes milliseconds, never less than 100.
WireColour wireColourFromApp(double colour, double saturation, double brightness, double warmth,
                             double durationSeconds);

// Milliseconds of a colour transition: trunc(seconds × 1000), raised to 100 below 100.
quint32 colourTransitionMs(double seconds);

// Milliseconds of a power transition: trunc("defaultTransition" × 1000) when the setting
// exists, else 100. A negative or non-finite setting counts as 0 rather than wrapping.
quint32 powerTransitionMs(std::optional<double> defaultTransition);

AppColour appColourFromWire(quint16 hue, quint16 saturation, quint16 brightness, quint16 kelvin);

// Lamps report power 0 or 65535; only the low byte is looked at.
inline bool powerIsOn(quint16 level) { return (level & 0xff) != 0; }

} // namespace LifxUnits
