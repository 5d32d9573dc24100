#pragma once

#include "engine/LifxUnits.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Building the datagrams the engine sends and reading the fields of the replies it
// gets. Pure functions: no sockets, no state. All multi-byte fields are little-endian.
//
// Every datagram starts with the 36-byte header: size, protocol 1024 with the
// addressable bit (and the tagged bit for the tagged messages), the source tag
// "GWMR", the 8-byte target (zero when tagged or unknown), the reply-requested flag
// at byte 22 and the type at 32; sequence and every reserved field zero.
namespace LifxFrame {

// The client tag written as the source field.
inline constexpr quint32 sourceTag = 0x47574D52;

// A datagram of `size` bytes whose payload is all zero, with the header for `type`.
// `target` is used when it holds exactly 8 bytes, else the target stays zero.
QByteArray frame(quint16 type, int size, bool tagged, bool replyRequested, const QByteArray &target);

// DEVICE_GETSERVICE, DEVICE_GETVERSION and DEVICE_GETTAGLABELS: tagged requests to an address.
QByteArray getService();
QByteArray getVersion();
QByteArray getTagLabels();

// Requests to one lamp with no payload: LIGHT_GET, DEVICE_GETGROUP, DEVICE_GETLOCATION,
// DEVICE_GETTAGS.
QByteArray getState(const QByteArray &target);
QByteArray getGroup(const QByteArray &target);
QByteArray getLocation(const QByteArray &target);
QByteArray getTags(const QByteArray &target);

// MULTIZONE_GETCOLORZONES for zones 0 to `zoneCount` − 1 (taken to 8 bits; 0 when the
// count is unknown).
QByteArray getColorZones(const QByteArray &target, std::optional<qint64> zoneCount);

QByteArray setLabel(const QByteArray &target, const QString &label);
QByteArray setTags(const QByteArray &target, quint64 mask);
QByteArray setTagLabels(const QByteArray &target, quint64 mask, const QString &label);
// DEVICE_SETGROUP / DEVICE_SETLOCATION: the 16 GUID bytes (zero-padded or cut to 16),
// the label field and the update time.
QByteArray setGroup(const QByteArray &target, const QByteArray &guid, const QString &label, qint64 updatedAt);
QByteArray setLocation(const QByteArray &target, const QByteArray &guid, const QString &label, qint64 updatedAt);

QByteArray setColour(const QByteArray &target, const LifxUnits::WireColour &colour);
QByteArray setColourZone(const QByteArray &target, qint64 zone, const LifxUnits::WireColour &colour);
QByteArray setPower(const QByteArray &target, bool on, quint32 durationMs);

// ---- reading ----

// Little-endian fields of a byte string; the caller has checked the length.
quint16 u16(const QByteArray &bytes, qsizetype offset);
quint32 u32(const QByteArray &bytes, qsizetype offset);
quint64 u64(const QByteArray &bytes, qsizetype offset);

struct Header {
    quint16 type = 0;
    QByteArray target; // 8 bytes
    QByteArray payload; // everything after the header
};

// The header's fields, or nothing for a datagram shorter than the header.
std::optional<Header> readHeader(const QByteArray &datagram);

// A lamp's identifier: every byte as two lower-case hex digits, in byte order.
QString idFromMac(const QByteArray &bytes);

} // namespace LifxFrame
