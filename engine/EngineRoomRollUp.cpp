// Rolled-up settings: one set of values standing for the members of a group, location,
// tag, all lamps, or for the zones of a multizone lamp.
//
// The values are folded as a pairwise running average in single precision, member by
// member in list order: the last member weighs 1/2, the one before it 1/4, and so on.
// Hue is averaged as a plain number. Warmth is kept as an integer, truncated after
// every step.
#include "engine/EngineRoom.h"
#include "engine/RecordKeys.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace RecordKeys;

namespace {


PlistDict defaultSettings()
{
    PlistDict settings;
    settings.insert(colourKey, 0.0);
    settings.insert(saturationKey, 200.0);
    settings.insert(brightnessKey, 200.0);
    settings.insert(warmthKey, 3500);
    settings.insert(onoffKey, true);
    return settings;
}

float floatValue(const PlistDict &record, const QString &key)
{
    return static_cast<float>(record.real(key));
}

// Toward zero, held inside the 32-bit range (a NaN counts as 0), so that a wild value
// in a record cannot make the conversion undefined.
qint32 truncatedWarmth(float value)
{
    if (std::isnan(value))
        return 0;
    constexpr float limit = 2147483520.0f; // the largest float below 2^31
    return static_cast<qint32>(std::clamp(value, -limit, limit));
}

// The four colour keys folded over the records; nothing for an empty list.
std::optional<PlistDict> foldedColour(const PlistArray &records)
{
    if (records.isEmpty())
        return std::nullopt;
    const PlistDict first = records.at(0).toDict();
    float colour = floatValue(first, colourKey);
    float saturation = floatValue(first, saturationKey);
    float brightness = floatValue(first, brightnessKey);
    qint32 warmth = truncatedWarmth(static_cast<float>(first.integer(warmthKey)));
    for (qsizetype i = 1; i < records.size(); ++i) {
        const PlistDict record = records.at(i).toDict();
        colour = (colour + floatValue(record, colourKey)) * 0.5f;
        saturation = (saturation + floatValue(record, saturationKey)) * 0.5f;
        brightness = (brightness + floatValue(record, brightnessKey)) * 0.5f;
        warmth = truncatedWarmth((static_cast<float>(warmth) + floatValue(record, warmthKey)) * 0.5f);
    }
    PlistDict settings;
    settings.insert(colourKey, colour);
    settings.insert(saturationKey, saturation);
    settings.insert(brightnessKey, brightness);
    settings.insert(warmthKey, warmth);
    return settings;
}

qsizetype membersOn(const PlistArray &members)
{
    qsizetype on = 0;
    for (const PlistValue &member : members.values())
        on += member.toDict().boolean(onoffKey) ? 1 : 0;
    return on;
}

// The power of the whole: 0 any member on, 1 more than half on, 2 all on, else off.
bool groupPower(qint64 rule, qsizetype on, qsizetype count)
{
    switch (rule) {
    case 0:
        return on > 0;
    case 1:
        return 2 * on > count;
    case 2:
        return on == count;
    default:
        return false;
    }
}

} // namespace

PlistDict EngineRoom::settingsForGroup(const QString &groupID) const
{
    std::lock_guard lock(m_registryMutex);
    const std::optional<PlistArray> members = groupID == u"0"_s ? respondingLamps() : lightsArrayForGroup(groupID);
    if (!members)
        return defaultSettings();
    std::optional<PlistDict> settings = foldedColour(*members);
    if (!settings)
        return defaultSettings();
    const PlistValue rule = m_defaults.value(RecordKeys::groupPowerStateBasedOnKey);
    settings->insert(onoffKey, groupPower(rule.isNull() ? 1 : rule.toInteger(), membersOn(*members), members->size()));
    return *settings;
}

PlistDict EngineRoom::rolledUpSettingsTakingLastPower(const std::optional<PlistArray> &members) const
{
    std::lock_guard lock(m_registryMutex);
    if (!members)
        return defaultSettings();
    std::optional<PlistDict> settings = foldedColour(*members);
    if (!settings)
        return defaultSettings();
    settings->insert(onoffKey, members->at(members->size() - 1).toDict().boolean(onoffKey));
    return *settings;
}

PlistDict EngineRoom::settingsForLocation(const QString &locationID) const
{
    std::lock_guard lock(m_registryMutex);
    return rolledUpSettingsTakingLastPower(locationID == u"0"_s ? respondingLamps()
                                                                 : std::optional(lightsArrayForLocation(locationID)));
}

PlistDict EngineRoom::settingsForTag(const QString &tagName) const
{
    std::lock_guard lock(m_registryMutex);
    return rolledUpSettingsTakingLastPower(tagName == u"0"_s ? respondingLamps()
                                                              : std::optional(lightsArrayForTag(tagName)));
}

PlistDict EngineRoom::settingsForMultiZoneLamp(const PlistDict &lamp) const
{
    std::lock_guard lock(m_registryMutex);
    if (!lamp.contains(zonesKey))
        return defaultSettings();
    return foldedColour(lamp.array(zonesKey)).value_or(defaultSettings());
}
