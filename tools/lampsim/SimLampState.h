#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QtGlobal>

// What one simulated lamp holds, in the lamps' own 16-bit units.
struct SimZone
{
    quint16 hue = 0, saturation = 0, brightness = 0, kelvin = 0;
    friend bool operator==(const SimZone &, const SimZone &) = default;
};

struct SimLampState
{
    QByteArray target; // 8 bytes, e.g. d0 73 d5 00 00 01 00 00
    QString label;
    quint16 power = 0; // 0 or 65535
    quint16 hue = 0, saturation = 0, brightness = 65535, kelvin = 3500;
    quint32 vendor = 1, product = 27, version = 0;
    QByteArray groupGuid; // 16 bytes
    QString groupLabel;
    quint64 groupUpdatedAt = 0;
    QByteArray locationGuid; // 16 bytes
    QString locationLabel;
    quint64 locationUpdatedAt = 0;
    quint64 tags = 0;
    QMap<quint64, QString> tagLabels; // tag bit (1 << n) -> label
    QList<SimZone> zones;             // non-empty for multizone lamps
    friend bool operator==(const SimLampState &, const SimLampState &) = default;
};

// How a multizone lamp answers MULTIZONE_GETCOLORZONES: blocks of eight zones
// (MULTIZONE_STATEMULTIZONE, with a single MULTIZONE_STATEZONE for a one-zone range, as
// the lamps do), or one MULTIZONE_STATEZONE for every zone.
enum class ZoneReplyForm { Multi506, PerZone503 };

// Ways a lamp's replies can differ from the usual, for tests.
struct SimQuirks
{
    int service = 1;                 // DEVICE_STATESERVICE service byte
    quint32 servicePort = 56700;     // DEVICE_STATESERVICE port
    int truncatePayloadTo = -1;      // cut every reply payload to this many bytes; -1 = full
    quint16 replyFromPort = 0;       // 0 = reply from the lamp's port, else from this local port
    bool shortLightState = false;    // 36-byte LIGHT_STATE payload, without the label
    bool dropReplies = false;        // receive and log, answer nothing
    int replyDelayMs = 0;            // answer this much later
    ZoneReplyForm zoneForm = ZoneReplyForm::Multi506;
};
