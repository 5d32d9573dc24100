#pragma once

#include <QString>

// The keys of the engine's lamp, zone, group, location and tag records that more than
// one part of the engine and the panel reads.
namespace RecordKeys {

inline const QString idKey = QStringLiteral("id");
inline const QString labelKey = QStringLiteral("label");
inline const QString onoffKey = QStringLiteral("onoff");
inline const QString zonesKey = QStringLiteral("zones");
inline const QString zoneKey = QStringLiteral("zone");
inline const QString tagKey = QStringLiteral("tag");
inline const QString tagsKey = QStringLiteral("tags");

} // namespace RecordKeys
