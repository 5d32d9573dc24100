/*
 * Turns stored effect dictionaries into a form that can be stored anew or played. The version key
 * decides how node colours are read: unpackedEffect() uses it to see whether a record needs
 * converting, decodedNodes() to pick the decoder. runningEffect() builds on decodedNodes() and the
 * two range checks; a bad node costs only that node, whereas a missing playback key refuses the
 * whole record.
 */
#include "effects/EffectRecord.h"

#include "foundation/Log.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

bool isCurrentForm(const PlistDict &record)
{
    return record.contains(EffectRecord::ArchiveVersionKey);
}

// Current records hold archived colours, older ones non-keyed archives of colour objects.
std::optional<WarmthColour> decodedColour(bool currentForm, const QByteArray &data)
{
    return currentForm ? WarmthColour::colourUsingArchivedColour(data) : WarmthColour::colourUsingOldArchive(data);
}

} // namespace

PlistDict EffectRecord::unpackedEffect(const PlistDict &record)
{
    PlistDict unpacked = record.deepCopy();
    unpacked.insert(LoopsKey, record.boolean(LoopsKey));
    if (isCurrentForm(record))
        return unpacked;

    PlistArray nodes;
    for (const PlistValue &entry : record.array(NodesKey).values()) {
        const PlistDict node = entry.toDict();
        if (!entry.isDict() || !node.contains(ColourKey))
            continue;
        std::optional<WarmthColour> colour = WarmthColour::colourUsingOldArchive(node.data(ColourKey));
        if (!colour)
            continue;
        // Only the colour is replaced. The node's other entries, its position among them, are
        // carried over unchecked, and decodedNodes() judges them when the record is read.
        PlistDict converted = node.deepCopy();
        converted.insert(ColourKey, colour->archivedColour());
        nodes.append(converted);
    }
    unpacked.insert(NodesKey, nodes);
    // Goes together with the conversion above: without this key the re-archived colours would be
    // handed to the old-archive decoder.
    unpacked.insert(ArchiveVersionKey, CurrentArchiveVersion);
    return unpacked;
}

EffectNodes EffectRecord::decodedNodes(const PlistDict &record)
{
    const bool currentForm = isCurrentForm(record);
    const QList<PlistValue> entries = record.array(NodesKey).values();
    EffectNodes nodes;
    nodes.reserve(entries.size());
    for (const PlistValue &entry : entries) {
        if (!entry.isDict())
            continue;
        const PlistDict node = entry.toDict();
        const PlistValue colour = node.value(ColourKey);
        const PlistValue positionValue = node.value(PositionKey);
        if (colour.isNull() || positionValue.isNull())
            continue;
        const double position = positionValue.toReal();
        if (!isUsableNodePosition(position)) {
            logLine(LogLevel::Ordinary, u"effect node at position %1 left out"_s.arg(position));
            continue;
        }
        if (std::optional<WarmthColour> decoded = decodedColour(currentForm, colour.toData()))
            nodes.append({position, *decoded});
    }
    // The slice builder needs ascending positions. Being stable, the sort keeps nodes that share a
    // position in their stored order.
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const EffectNode &a, const EffectNode &b) { return a.position < b.position; });
    return nodes;
}

qint64 EffectRecord::validCycleLength(const PlistValue &value)
{
    const double seconds = value.toReal();
    if (!std::isfinite(seconds) || seconds < 1.0)
        return 0;
    // Limited before the cast, because a double beyond the range of qint64 has no defined
    // conversion. 90.7 gives 90.
    return static_cast<qint64>(std::min(seconds, static_cast<double>(RunningEffect::MaximumCycleLength)));
}

float EffectRecord::validTransitions(const PlistValue &value)
{
    const double width = value.toReal();
    // Tested apart because std::clamp would pass NaN through; infinities need no test, as they
    // clamp to 0 or 1.
    if (std::isnan(width))
        return 0.0f;
    return static_cast<float>(std::clamp(width, 0.0, 1.0));
}

std::optional<RunningEffect> EffectRecord::runningEffect(const PlistDict &record)
{
    // The nodes key is not among these: a record without usable nodes still gives an effect, with
    // an empty node list.
    for (const QString &key : {CycleLengthKey, LoopsKey, TransitionsKey, TransitionModeKey}) {
        if (!record.contains(key)) {
            logLine(LogLevel::Error, u"effect \"%1\" lacks \"%2\" and cannot be played"_s.arg(record.string(NameKey), key));
            return std::nullopt;
        }
    }
    RunningEffect effect;
    effect.cycleLength = validCycleLength(record.value(CycleLengthKey));
    effect.nodes = decodedNodes(record);
    effect.loops = record.boolean(LoopsKey);
    effect.transitions = validTransitions(record.value(TransitionsKey));
    effect.transitionMode = record.string(TransitionModeKey);
    effect.effectID = record.string(EffectIDKey);
    return effect;
}
