/*
 * Three lookup tables keyed by the 16-bit message type: its text, whether it only queries, and the
 * shortest payload accepted for it as a reply. They share no state, and each answers unlisted
 * types through a default, so a new enumerator compiles without warning and has to be entered by
 * hand in each table it belongs to.
 */
#include "engine/LifxMessage.h"

using namespace Qt::StringLiterals;

namespace LifxMessage {

QString name(quint16 type)
{
    switch (type) {
    case DeviceGetService: return u"DEVICE_GETSERVICE"_s;
    case DeviceStateService: return u"DEVICE_STATESERVICE"_s;
    case DeviceSetLabel: return u"DEVICE_SETLABEL"_s;
    case DeviceStateLabel: return u"DEVICE_STATELABEL"_s;
    case DeviceGetTags: return u"DEVICE_GETTAGS"_s;
    case DeviceSetTags: return u"DEVICE_SETTAGS"_s;
    case DeviceStateTags: return u"DEVICE_STATETAGS"_s;
    case DeviceGetTagLabels: return u"DEVICE_GETTAGLABELS"_s;
    case DeviceSetTagLabels: return u"DEVICE_SETTAGLABELS"_s;
    case DeviceStateTagLabels: return u"DEVICE_STATETAGLABELS"_s;
    case DeviceGetVersion: return u"DEVICE_GETVERSION"_s;
    case DeviceStateVersion: return u"DEVICE_STATEVERSION"_s;
    case Acknowledgement: return u"acknowledgement"_s;
    case DeviceGetLocation: return u"DEVICE_GETLOCATION"_s;
    case DeviceSetLocation: return u"DEVICE_SETLOCATION"_s;
    case DeviceStateLocation: return u"DEVICE_STATELOCATION"_s;
    case DeviceGetGroup: return u"DEVICE_GETGROUP"_s;
    case DeviceSetGroup: return u"DEVICE_SETGROUP"_s;
    case DeviceStateGroup: return u"DEVICE_STATEGROUP"_s;
    case LightGet: return u"LIGHT_GET"_s;
    case LightSetColor: return u"LIGHT_SETCOLOR"_s;
    case LightState: return u"LIGHT_STATE"_s;
    case LightSetPower: return u"LIGHT_SETPOWER"_s;
    case MultizoneSetColorZones: return u"MULTIZONE_SETCOLORZONES"_s;
    case MultizoneGetColorZones: return u"MULTIZONE_GETCOLORZONES"_s;
    case MultizoneStateZone: return u"MULTIZONE_STATEZONE"_s;
    case MultizoneStateMultizone: return u"MULTIZONE_STATEMULTIZONE"_s;
    default: return {};
    }
}

// Replies and the acknowledgement answer false too, as does an unknown type.
bool isRequest(quint16 type)
{
    switch (type) {
    case DeviceGetService:
    case DeviceGetTags:
    case DeviceGetTagLabels:
    case DeviceGetVersion:
    case DeviceGetLocation:
    case DeviceGetGroup:
    case LightGet:
    case MultizoneGetColorZones: return true;
    default: return false;
    }
}

// Callers have to test for a negative result before comparing lengths: every length is above -1,
// so a plain comparison would accept types that have no entry here.
int minimumReplyPayload(quint16 type)
{
    switch (type) {
    case DeviceStateService: return 5;
    case DeviceStateLabel: return 32;
    case DeviceStateTags: return 8;
    // 8 + 32: the sizes of the mask and label field that setTagLabels() writes.
    case DeviceStateTagLabels: return 40;
    case DeviceStateVersion: return 12;
    // Zero is a real minimum, unlike -1: an acknowledgement with no payload is accepted.
    case Acknowledgement: return 0;
    // 16 + 32 + 8: the same GUID, label and time sizes as in the matching set messages.
    case DeviceStateLocation: return 56;
    case DeviceStateGroup: return 56;
    case LightState: return 32;
    case MultizoneStateZone: return 10;
    case MultizoneStateMultizone: return 66;
    default: return -1;
    }
}

} // namespace LifxMessage
