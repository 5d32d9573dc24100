#pragma once

#include <QString>

#include <array>

// The keys of the engine's lamp, zone, group, location and tag records, read by every
// part of the engine and by the panel, and of the settings the engine reads.
namespace RecordKeys {

// Lamp records.
inline const QString addressKey = QStringLiteral("address");
inline const QString macKey = QStringLiteral("MAC");
inline const QString idKey = QStringLiteral("id");
inline const QString labelKey = QStringLiteral("label");
inline const QString serviceKey = QStringLiteral("service");
inline const QString portKey = QStringLiteral("port");
inline const QString onoffKey = QStringLiteral("onoff");
inline const QString zonesKey = QStringLiteral("zones");
inline const QString zonecountKey = QStringLiteral("zonecount");
inline const QString tagsKey = QStringLiteral("tags");
inline const QString groupKey = QStringLiteral("group");
inline const QString locationKey = QStringLiteral("location");
inline const QString vendorKey = QStringLiteral("vendor");
inline const QString productKey = QStringLiteral("product");
inline const QString versionKey = QStringLiteral("version");

// The colour of a lamp or zone record, and of settings.
inline const QString colourKey = QStringLiteral("colour");
inline const QString saturationKey = QStringLiteral("saturation");
inline const QString brightnessKey = QStringLiteral("brightness");
inline const QString warmthKey = QStringLiteral("warmth");
inline const std::array<QString, 4> colourKeys = {colourKey, saturationKey, brightnessKey, warmthKey};
inline const QString durationKey = QStringLiteral("duration");

// Zone records.
inline const QString zoneKey = QStringLiteral("zone");

// Group and location records.
inline const QString groupGuidKey = QStringLiteral("groupguid");
inline const QString locationGuidKey = QStringLiteral("locationguid");
inline const QString updatedAtKey = QStringLiteral("updated_at");
inline const QString integerIdKey = QStringLiteral("integerId");

// Tag records.
inline const QString tagKey = QStringLiteral("tag");

// Settings the engine reads.
inline const QString heartbeatSpeedKey = QStringLiteral("heartbeatSpeed");
inline const QString defaultTransitionKey = QStringLiteral("defaultTransition");
inline const QString groupPowerStateBasedOnKey = QStringLiteral("groupPowerStateBasedOn");
inline const QString noBroadcastSupportKey = QStringLiteral("noBroadcastSupport");
inline const QString manualIPAddressesKey = QStringLiteral("manualIPAddresses");
inline const QString broadcastAddressKey = QStringLiteral("broadcastAddress");

} // namespace RecordKeys
