#pragma once

#include "colour/WarmthColour.h"
#include "effects/EffectNode.h"
#include "effects/RunningEffect.h"
#include "foundation/PlistValue.h"

#include <QString>

#include <optional>

// An effect as it is stored: a dictionary under the keys below, with "nodes" a list
// of {"position", "colour"} dictionaries. Records come from the user defaults and from
// imported files, so everything here reads them defensively.
namespace EffectRecord {

inline const QString CycleLengthKey = QStringLiteral("cyclelength");
inline const QString CycleSliderPositionKey = QStringLiteral("cyclesliderposition");
inline const QString NodesKey = QStringLiteral("nodes");
inline const QString LoopsKey = QStringLiteral("loops");
inline const QString TransitionsKey = QStringLiteral("transitions");
inline const QString TransitionModeKey = QStringLiteral("transitionmode");
inline const QString NameKey = QStringLiteral("name");
inline const QString EffectIDKey = QStringLiteral("effectID");
inline const QString ArchiveVersionKey = QStringLiteral("effectArchiveVersion");
inline const QString CurrentArchiveVersion = QStringLiteral("3");
inline const QString PositionKey = QStringLiteral("position");
inline const QString ColourKey = QStringLiteral("colour");

// A new record: a deep copy whose "loops" is a boolean (absent counts as NO). A record
// of the older form, whose node colours are non-keyed colour objects, comes back in
// the current form: each colour re-archived (with 3500 K), nodes whose colour cannot
// be read left out, and "effectArchiveVersion" "3", so that it can be stored.
PlistDict unpackedEffect(const PlistDict &record);

// The record's usable nodes in ascending order of position: each with both keys, a
// readable colour and a position within [0, 1).
EffectNodes decodedNodes(const PlistDict &record);

// What a runner plays for `record`: its nodes decoded, the cycle length made whole
// seconds within 0..24 h (not finite or below 1 gives 0, which no runner plays), the
// transition width within 0..1. Nothing, with a log line, when the record lacks any of
// "cyclelength", "loops", "transitions" or "transitionmode".
std::optional<RunningEffect> runningEffect(const PlistDict &record);

qint64 validCycleLength(const PlistValue &value);
float validTransitions(const PlistValue &value);

} // namespace EffectRecord
