// Recalling a preset, and applying a remembered preset state to the strips.
#include "presets/PresetController.h"

#include "engine/EngineRoom.h"
#include "engine/RecordKeys.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "panel/LampControlStrip.h"
#include "panel/ManualController.h"
#include "presets/PresetRecord.h"

#include <QSet>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// "{brightness = 120; colour = 3000; ...}", keys in order.
QString describe(const PlistDict &settings)
{
    QStringList parts;
    for (const QString &key : settings.keys())
        parts.append(u"%1 = %2"_s.arg(key, settings.value(key).toString()));
    return u"{%1}"_s.arg(parts.join(u"; "_s));
}

} // namespace

// Works in two passes over the preset, lamps before zones, so that a lamp's own colour is sent
// first and its zones' colours are the last to arrive. Both passes carry the same transition as
// their duration.
void PresetController::implementPreset(int position)
{
    logLine(LogLevel::Ordinary, u"implementing preset"_s);
    const PlistArray presets = PresetRecord::presetList(m_defaults);
    // PresetRecord uses -1 for "no preset", so such a position ends here with nothing sent and the
    // last selection left as it was.
    if (position < 0 || position >= presets.size())
        return;
    const PlistDict preset = presets.at(position).toDict();
    const double transition = PresetRecord::transitionFor(preset, m_defaults);

    logLine(LogLevel::Detailed, u"doing strips"_s);
    const QHash<QString, LampControlStrip *> strips = lampStripsByID();
    // Collects the lamps sent in the first pass. The zone pass checks against it, so leaving out
    // lamp "d073d5000001" also leaves out "d073d5000001-3".
    QSet<QString> applied;
    for (const PlistDict &entry : PresetRecord::includedLampEntries(preset)) {
        const QString lampID = entry.string(RecordKeys::idKey);
        applied.insert(lampID);
        // The changes below go into a deep copy, which keeps the duration out of the preset's
        // record. The captured label is dropped so that a recall does not send an old name to the
        // lamp.
        PlistDict settings = entry.deepCopy();
        settings.remove(RecordKeys::labelKey);
        settings.insert(RecordKeys::durationKey, transition);
        // An entry without "onoff" does not count as off and leaves a running effect alone.
        // Without a strip for the lamp only the stop is skipped; the settings are still sent.
        if (settings.contains(RecordKeys::onoffKey) && !settings.boolean(RecordKeys::onoffKey)) {
            if (LampControlStrip *strip = strips.value(lampID))
                strip->stopEffect();
        }
        m_engine.sendSettingsToLamp(settings, lampID);
    }

    logLine(LogLevel::Detailed, u"doing zones"_s);
    for (const PlistDict &entry : PresetRecord::zoneEntries(preset)) {
        const QString zoneID = entry.string(RecordKeys::idKey);
        if (!applied.contains(PresetRecord::lampOfEntryID(zoneID)))
            continue;
        PlistDict settings = entry.deepCopy();
        settings.insert(RecordKeys::durationKey, transition);
        logLine(LogLevel::Packet, u"sending settings %1 to zone %2"_s.arg(describe(settings), zoneID));
        m_engine.sendSettingsToLamp(settings, zoneID);
    }
    m_controller.stripDidChange();
    m_controller.setLastSelectedPreset(position);
}

// Unlike a recall, this hands each entry to the lamp's strip, adds no transition and does not look
// at inclusion flags. Entries for which no strip is found are passed over, and without a saved
// state nothing happens at all.
void PresetController::restoreSavedPreset()
{
    const std::optional<PlistDict> state = m_controller.savedPresetDict();
    if (!state)
        return;
    for (const PlistValue &value : state->array(PresetRecord::stripsKey).values()) {
        const PlistDict entry = value.toDict();
        if (LampControlStrip *strip = m_controller.getStripWithID(entry.string(RecordKeys::idKey)))
            strip->implementSettingsFromDictionary(entry);
    }
    // Forgets the state and the sound trigger's timer.
    m_controller.stripDidChange();
}
