/*
 * Moves settings between dictionaries and the strip's controls, and on to the lamps. Nearly every
 * route ends in applySettings, which changes only what differs and acts on a change unless
 * m_embargo is set. The public variants differ in how they set that flag around the call and then
 * restore or merge it. The transition route sends one combined step itself and holds the embargo
 * meanwhile, so that moving the controls does not send it again.
 */
#include "panel/LampControlStrip.h"

#include "foundation/Log.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// A value's whole part as the tolerance compares it, clamped so that any finite
// number converts.
qint64 wholePart(double value)
{
    // The cast drops the fraction towards zero, so 127.9 becomes 127 and -0.5 becomes 0.
    constexpr double limit = static_cast<double>(std::numeric_limits<qint32>::max());
    return static_cast<qint64>(std::clamp(value, -limit, limit));
}

} // namespace

LampControlStrip::Value LampControlStrip::valueOfKey(const QString &key, bool *known)
{
    // The position in this list is cast straight to Value, so the order must match that
    // enumeration.
    static const std::array<const QString *, ValueCount> keys = {&RecordKeys::brightnessKey, &RecordKeys::colourKey,
                                                                 &RecordKeys::saturationKey, &RecordKeys::warmthKey};
    for (int i = 0; i < ValueCount; ++i) {
        if (*keys[static_cast<size_t>(i)] == key) {
            *known = true;
            return static_cast<Value>(i);
        }
    }
    *known = false;
    // Only a placeholder: callers must check `known` before using the result.
    return Brightness;
}

void LampControlStrip::applySettings(const PlistDict &settings)
{
    // The order matters: the first changed key that acts puts the strip under
    // embargo, and the later ones then only move the controls.
    for (const QString &key :
         {RecordKeys::brightnessKey, RecordKeys::colourKey, RecordKeys::saturationKey, RecordKeys::warmthKey}) {
        if (!settings.contains(key))
            continue;
        const double incoming = settings.real(key);
        // Has to precede wholePart: NaN passes through std::clamp, and casting it to an integer is
        // undefined.
        if (!std::isfinite(incoming)) {
            logLine(LogLevel::Ordinary, u"ignoring a %1 that is not a number"_s.arg(key));
            continue;
        }
        bool known = false;
        const Value which = valueOfKey(key, &known);
        const qint64 reported = wholePart(incoming);
        // With 128 shown, incoming values from 127 up to just under 129 are ignored, while 126 or
        // 129 is applied.
        const qint64 shown = wholePart(value(which));
        // A lamp reports back a whole step below what it was sent now and then.
        if (reported == shown || reported == shown - 1)
            continue;
        // The control is set before handle() is called for it. The embargo is read anew for each
        // key because handling an earlier one may have set it.
        setValue(which, incoming);
        if (!m_embargo)
            handle(controlOfValue(which));
    }
    if (settings.contains(RecordKeys::onoffKey)) {
        const bool on = settings.boolean(RecordKeys::onoffKey);
        // Power has no tolerance: any difference counts. It comes after the four values, so a
        // value that acted first can leave it under embargo.
        if (on != powerIsOn()) {
            setPowerOn(on);
            if (!m_embargo)
                handle(Control::Power);
        }
    }
    if (settings.contains(RecordKeys::labelKey))
        setLabelText(settings.string(RecordKeys::labelKey));
    // Runs once at the end, when all sliders have their final positions, even if nothing changed.
    wellFollowsSliders();
}

void LampControlStrip::implementSettingsFromDictionary(const PlistDict &settings)
{
    applySettings(settings);
}

void LampControlStrip::implementSettingsFromScript(const PlistDict &settings)
{
    // The first change that acts puts the strip under embargo afresh.
    const bool wasUnderEmbargo = m_embargo;
    // Lifted so that a script's change acts even during an embargo. Afterwards the flag stays set
    // if it was set before or was raised by the change.
    m_embargo = false;
    applySettings(settings);
    m_embargo = m_embargo || wasUnderEmbargo;
}

void LampControlStrip::implementSettingsFromDictionaryWithoutActing(const PlistDict &settings)
{
    // The earlier state is put back rather than cleared, so a call made during an embargo does not
    // end it.
    const bool wasUnderEmbargo = m_embargo;
    m_embargo = true;
    applySettings(settings);
    m_embargo = wasUnderEmbargo;
}

void LampControlStrip::implementSettingsFromDictionaryWithoutActingObservingEmbargo(const PlistDict &settings)
{
    // Settings arriving during an embargo are dropped, not kept for later.
    if (m_embargo)
        return;
    implementSettingsFromDictionaryWithoutActing(settings);
}

void LampControlStrip::implementSettingsFromDictionaryWithTransitionTime(const PlistDict &settings)
{
    double duration = settings.contains(RecordKeys::durationKey) ? settings.real(RecordKeys::durationKey) : 0.0;
    // A missing, negative or non-finite duration means an immediate change.
    if (!std::isfinite(duration) || duration < 0.0)
        duration = 0.0;
    const bool wasUnderEmbargo = m_embargo;
    // Raised before anything is sent, so that applySettings below moves the controls without
    // calling handle().
    m_embargo = true;

    // Holds only the keys that were given, so absent ones are not sent as defaults; the duration
    // is the exception and is put in each time.
    PlistDict step;
    if (settings.contains(RecordKeys::onoffKey))
        step.insert(RecordKeys::onoffKey, settings.boolean(RecordKeys::onoffKey));
    if (settings.contains(RecordKeys::brightnessKey))
        step.insert(RecordKeys::brightnessKey, settings.value(RecordKeys::brightnessKey));
    // Saturation is sent as a whole number: 191.25 goes out as 191, while brightness, colour and
    // warmth pass through unchanged.
    if (settings.contains(RecordKeys::saturationKey))
        step.insert(RecordKeys::saturationKey, wholePart(settings.real(RecordKeys::saturationKey)));
    if (settings.contains(RecordKeys::colourKey))
        step.insert(RecordKeys::colourKey, settings.value(RecordKeys::colourKey));
    if (settings.contains(RecordKeys::warmthKey))
        step.insert(RecordKeys::warmthKey, settings.value(RecordKeys::warmthKey));
    step.insert(RecordKeys::durationKey, duration);

    // A group strip's members are not updated: each follows its lamp's reports.
    if (isGroup())
        sendSettingsToGroup(step, m_ID);
    else if (StripEngine *engine = m_engineRoom.get())
        engine->sendSettingsToLamp(step, m_ID);
    // Short steps are shown as they go; longer transitions are left to the reports.
    if (duration < 1.0)
        applySettings(settings);
    // Needed after long transitions too, where applySettings was skipped.
    redrawPowerButton();
    m_embargo = wasUnderEmbargo;
}

PlistDict LampControlStrip::getDictionary() const
{
    PlistDict record;
    record.insert(RecordKeys::labelKey, m_labelText);
    record.insert(RecordKeys::onoffKey, powerIsOn());
    record.insert(RecordKeys::brightnessKey, value(Brightness));
    record.insert(RecordKeys::colourKey, value(Colour));
    record.insert(RecordKeys::saturationKey, value(Saturation));
    // Warmth is recorded as a whole number, unlike the other three values.
    record.insert(RecordKeys::warmthKey, wholePart(value(Warmth)));
    record.insert(RecordKeys::idKey, m_ID);
    return record;
}

PlistValue LampControlStrip::objectForKey(const QString &key) const
{
    if (key == RecordKeys::labelKey)
        return m_labelText;
    if (key == RecordKeys::onoffKey)
        return powerIsOn();
    bool known = false;
    const Value which = valueOfKey(key, &known);
    if (known)
        return value(which);
    // An unknown key yields an empty string, not a null value.
    return QString();
}

// Sets the control directly: unlike applySettings it has no tolerance and no handle() call.
// Unknown keys are ignored.
void LampControlStrip::setObjectForKey(const PlistValue &value, const QString &key)
{
    if (key == RecordKeys::labelKey) {
        setLabelText(value.toString());
        return;
    }
    if (key == RecordKeys::onoffKey) {
        setPowerOn(value.toBool());
        return;
    }
    bool known = false;
    const Value which = valueOfKey(key, &known);
    if (known)
        setValue(which, value.toReal());
}
