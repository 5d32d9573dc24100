/*
 * Translates between a strip's settings record and the whole numbers scripts use. Getters read the
 * strip's current value at each call and keep no copy; setters check the range and then pass
 * through send(), the one place that hands the strip a change. The guarded pointer turns null when
 * the strip is destroyed, and from then on reads give zero, false or empty text and writes give
 * false.
 */
#include "scripting/ScriptingStrip.h"

#include "panel/LampControlStrip.h"

#include <algorithm>
#include <cmath>

ScriptingStrip::ScriptingStrip(LampControlStrip *strip) : m_controlStrip(strip) {}

ScriptingStrip::~ScriptingStrip() = default;

LampControlStrip *ScriptingStrip::controlStrip() const
{
    return m_controlStrip;
}

QString ScriptingStrip::name() const
{
    return label();
}

QString ScriptingStrip::label() const
{
    return m_controlStrip ? m_controlStrip->objectForKey(RecordKeys::labelKey).toString() : QString();
}

QString ScriptingStrip::ID() const
{
    return m_controlStrip ? m_controlStrip->getID() : QString();
}

int ScriptingStrip::wholePartOf(const QString &key) const
{
    if (!m_controlStrip)
        return 0;
    // Single precision, truncated toward zero, as scripts have always been given it.
    const float value = static_cast<float>(m_controlStrip->objectForKey(key).toReal());
    // Converting a float outside int's range is undefined, so the value is limited to a size that
    // fits first; infinity and NaN give 0.
    constexpr float limit = 1.0e9f;
    return std::isfinite(value) ? static_cast<int>(std::clamp(value, -limit, limit)) : 0;
}

int ScriptingStrip::hue() const
{
    if (!m_controlStrip)
        return 0;
    const float hue = static_cast<float>(m_controlStrip->objectForKey(RecordKeys::colourKey).toReal());
    // Clamping to 65535 keeps the result within 0 to 257. The fraction goes before the division
    // and the remainder after it: 25600.7 becomes 25600, then 100.39, then 100.
    const float truncated = std::isfinite(hue) ? std::trunc(std::clamp(hue, 0.0f, 65535.0f)) : 0.0f;
    return static_cast<int>(truncated / 255.0f);
}

int ScriptingStrip::whiteness() const
{
    return wholePartOf(RecordKeys::saturationKey);
}

int ScriptingStrip::brightness() const
{
    return wholePartOf(RecordKeys::brightnessKey);
}

bool ScriptingStrip::state() const
{
    return m_controlStrip && m_controlStrip->objectForKey(RecordKeys::onoffKey).toBool();
}

bool ScriptingStrip::send(const QString &key, const PlistValue &value)
{
    if (!m_controlStrip)
        return false;
    // The record holds just the one key being changed, so the strip is not handed values for the
    // others.
    PlistDict settings;
    settings.insert(key, value);
    m_controlStrip->implementSettingsFromScript(settings);
    return true;
}

bool ScriptingStrip::setHue(int hue)
{
    if (hue < 0 || hue > MaximumHue)
        return false;
    // The reverse of hue(): 257 becomes 65535, the top of the range hue() accepts. Products this
    // small are exact in single precision, so 100 is sent as 25500, which hue() turns back into
    // 100.
    return send(RecordKeys::colourKey, static_cast<double>(static_cast<float>(hue) * 255.0f));
}

bool ScriptingStrip::setWhiteness(int whiteness)
{
    if (whiteness < 0 || whiteness > MaximumLevel)
        return false;
    // Whiteness is the strip's saturation setting under its script name, passed on unconverted
    // just as whiteness() reads it.
    return send(RecordKeys::saturationKey, whiteness);
}

bool ScriptingStrip::setBrightness(int brightness)
{
    if (brightness < 0 || brightness > MaximumLevel)
        return false;
    return send(RecordKeys::brightnessKey, brightness);
}

bool ScriptingStrip::setState(bool on)
{
    return send(RecordKeys::onoffKey, on);
}
