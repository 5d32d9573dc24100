#include "engine/LifxUnits.h"

#include <cmath>
#include <limits>

namespace LifxUnits {
namespace {

// Truncates toward zero; NaN counts as 0 and huge values saturate far beyond any
// meaningful setting, so that neither the conversion nor the arithmetic after it
// can overflow.
qint64 truncated(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double limit = 1.0e12;
    if (value >= limit)
        return static_cast<qint64>(limit);
    if (value <= -limit)
        return -static_cast<qint64>(limit);
    return static_cast<qint64>(value);
}

quint16 low16(qint64 value)
{
    return static_cast<quint16>(static_cast<quint64>(value) & 0xffffu);
}

// Brightness and saturation go out as the application value × 257 (0..255 onto the
// lamp's whole 0..65535); reading back divides by the same factor, rounded to the
// nearest step, so that a value sent and read back is unchanged and re-sending what was
// read never drifts.
constexpr int appToWireFactor = 257;

int scaledFromWire(quint16 value)
{
    return (value + appToWireFactor / 2) / appToWireFactor;
}

} // namespace

quint32 colourTransitionMs(double seconds)
{
    const qint64 ms = truncated(seconds * 1000.0);
    if (ms < 100)
        return 100;
    if (ms > std::numeric_limits<quint32>::max())
        return std::numeric_limits<quint32>::max();
    return static_cast<quint32>(ms);
}

quint32 powerTransitionMs(std::optional<double> defaultTransition)
{
    if (!defaultTransition)
        return 100;
    const qint64 ms = truncated(*defaultTransition * 1000.0);
    if (ms <= 0)
        return 0;
    if (ms > std::numeric_limits<quint32>::max())
        return std::numeric_limits<quint32>::max();
    return static_cast<quint32>(ms);
}

WireColour wireColourFromApp(double colour, double saturation, double brightness, double warmth,
                             double durationSeconds)
{
    WireColour wire;
    wire.hue = low16(truncated(colour));
    wire.saturation = low16((255 - truncated(saturation)) * appToWireFactor);
    wire.brightness = low16(truncated(brightness) * appToWireFactor);
    wire.kelvin = low16(9000 - truncated(warmth));
    wire.durationMs = colourTransitionMs(durationSeconds);
    return wire;
}

AppColour appColourFromWire(quint16 hue, quint16 saturation, quint16 brightness, quint16 kelvin)
{
    AppColour app;
    app.colour = hue;
    app.saturation = 255 - scaledFromWire(saturation);
    app.brightness = scaledFromWire(brightness);
    app.warmth = low16(9000 - static_cast<qint64>(kelvin));
    return app;
}

} // namespace LifxUnits
