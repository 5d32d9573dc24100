/*
 * Looks presets up by integer ID and reduces a preset's strips to the lamp entries it applies to,
 * working on plain property-list values and keeping no state.
 */
#include "schedules/StoredPresets.h"

#include "engine/RecordKeys.h"

namespace StoredPresets {

std::optional<qsizetype> positionOfID(const PlistArray &presets, qint64 id)
{
    for (qsizetype position = 0; position < presets.size(); ++position) {
        const PlistValue preset = presets.at(position);
        if (preset.isDict() && preset.toDict().value(IDKey).toInteger() == id)
            return position;
    }
    return std::nullopt;
}

bool isZoneEntry(const PlistDict &entry)
{
    return entry.string(RecordKeys::idKey).contains(u'-');
}

QList<PlistDict> includedLampEntries(const PlistDict &preset)
{
    const PlistValue inclusionValue = preset.value(InclusionKey);
    const bool hasInclusion = inclusionValue.isArray();
    const PlistArray inclusion = inclusionValue.toArray();
    QList<PlistDict> included;
    qsizetype lampIndex = 0;
    for (const PlistValue &value : preset.array(StripsKey).values()) {
        if (!value.isDict())
            continue;
        const PlistDict entry = value.toDict();
        if (isZoneEntry(entry))
            continue;
        // The index advances for switched-off lamps but not for zones, which keeps the flags
        // aligned: for lamp, zone, lamp with flags on, off, the second lamp reads flag 1 and is
        // left out.
        const qsizetype n = lampIndex++;
        if (hasInclusion && n < inclusion.size() && !inclusion.at(n).toBool())
            continue;
        included.append(entry);
    }
    return included;
}

} // namespace StoredPresets
