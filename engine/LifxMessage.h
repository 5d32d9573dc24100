#pragma once

#include <QString>
#include <QtGlobal>

// The LIFX LAN message types this engine sends and reads, with their wire names
// and the shortest reply payload it accepts for each.
namespace LifxMessage {

inline constexpr quint16 lampPort = 56700;
inline constexpr int headerSize = 36;
inline constexpr int labelFieldSize = 32;

enum Type : quint16 {
    DeviceGetService = 2,
    DeviceStateService = 3,
    DeviceSetLabel = 24,
    DeviceStateLabel = 25,
    DeviceGetTags = 26,
    DeviceSetTags = 27,
    DeviceStateTags = 28,
    DeviceGetTagLabels = 29,
    DeviceSetTagLabels = 30,
    DeviceStateTagLabels = 31,
    DeviceGetVersion = 32,
    DeviceStateVersion = 33,
    Acknowledgement = 45,
    DeviceGetLocation = 48,
    DeviceSetLocation = 49,
    DeviceStateLocation = 50,
    DeviceGetGroup = 51,
    DeviceSetGroup = 52,
    DeviceStateGroup = 53,
    LightGet = 101,
    LightSetColor = 102,
    LightState = 107,
    LightSetPower = 117,
    MultizoneSetColorZones = 501,
    MultizoneGetColorZones = 502,
    MultizoneStateZone = 503,
    MultizoneStateMultizone = 506,
};

// "DEVICE_GETSERVICE" and so on; an empty text for a type this engine does not know.
QString name(quint16 type);

// True for the requests that only ask a lamp for something; these may be merged in the
// send queue, while messages that set something never are.
bool isRequest(quint16 type);

// The payload length below which a reply of this type is refused; -1 for a type
// that is not a reply this engine reads.
int minimumReplyPayload(quint16 type);

} // namespace LifxMessage
