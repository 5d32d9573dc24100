/*
 * Lays out outgoing datagrams at fixed byte offsets and picks the header fields of replies apart
 * the same way. Every builder gets a zeroed buffer with a filled header from frame(), directly or
 * through a helper, then writes its payload from byte 36 on, so bytes it leaves alone go out as
 * zero. Queries, label and membership changes ask for a reply; tag, colour and power changes do
 * not. The offset helpers do no bounds checks: the size given to frame(), or the length test in
 * readHeader(), must cover them.
 */
#include "engine/LifxFrame.h"

#include "engine/LabelField.h"
#include "engine/LifxMessage.h"

#include <QtEndian>

namespace LifxFrame {
namespace {

constexpr quint16 protocolNumber = 1024;
constexpr quint16 addressableBit = 1u << 12;
constexpr quint16 taggedBit = 1u << 13;

// T is spelled out at each call because it sets the field's width: an OR of quint16 constants is
// an int, and a deduced T would write 4 bytes, over the next field. The destination need not be
// aligned, which the colour duration at byte 45 relies on.
template <typename T>
void put(QByteArray &bytes, qsizetype offset, T value)
{
    qToLittleEndian<T>(value, bytes.data() + offset);
}

// Copies at most `width` bytes: a shorter field leaves the zeros from frame() as padding, and a
// longer one cannot run into the next field.
void putBytes(QByteArray &bytes, qsizetype offset, const QByteArray &field, qsizetype width)
{
    const qsizetype n = std::min(field.size(), width);
    std::copy_n(field.constData(), n, bytes.data() + offset);
}

template <typename T>
T get(const QByteArray &bytes, qsizetype offset)
{
    return qFromLittleEndian<T>(bytes.constData() + offset);
}

QByteArray request(quint16 type, const QByteArray &target)
{
    return frame(type, LifxMessage::headerSize, false, true, target);
}

QByteArray taggedRequest(quint16 type)
{
    return frame(type, LifxMessage::headerSize, true, true, {});
}

// The payload takes 56 bytes: GUID at 36, label at 52 (36 + 16), time at 84 (52 + 32), ending at
// 92.
QByteArray setMembership(quint16 type, const QByteArray &target, const QByteArray &guid, const QString &label,
                         qint64 updatedAt)
{
    QByteArray bytes = frame(type, 92, false, true, target);
    putBytes(bytes, 36, guid, 16);
    putBytes(bytes, 52, LabelField::field(label), LifxMessage::labelFieldSize);
    put<qint64>(bytes, 84, updatedAt);
    return bytes;
}

// Takes 12 bytes, four 16-bit values and a 32-bit duration, so the frame must reach offset + 12:
// 49 for offset 37, 50 for offset 38.
void putColour(QByteArray &bytes, qsizetype offset, const LifxUnits::WireColour &colour)
{
    put<quint16>(bytes, offset, colour.hue);
    put<quint16>(bytes, offset + 2, colour.saturation);
    put<quint16>(bytes, offset + 4, colour.brightness);
    put<quint16>(bytes, offset + 6, colour.kelvin);
    put<quint32>(bytes, offset + 8, colour.durationMs);
}

} // namespace

QByteArray frame(quint16 type, int size, bool tagged, bool replyRequested, const QByteArray &target)
{
    QByteArray bytes(std::max(size, LifxMessage::headerSize), '\0');
    // Taken from the buffer after the raise to the header size, so the field matches the real
    // length even when `size` was below 36.
    put<quint16>(bytes, 0, static_cast<quint16>(bytes.size()));
    // Gives 5120 (1024 + 4096) for a message to one lamp, and 13312 once the tagged bit adds 8192.
    put<quint16>(bytes, 2, protocolNumber | addressableBit | (tagged ? taggedBit : 0));
    put<quint32>(bytes, 4, sourceTag);
    if (!tagged && target.size() == 8)
        putBytes(bytes, 8, target, 8);
    bytes[22] = replyRequested ? 1 : 0;
    put<quint16>(bytes, 32, type);
    return bytes;
}

QByteArray getService() { return taggedRequest(LifxMessage::DeviceGetService); }
QByteArray getVersion() { return taggedRequest(LifxMessage::DeviceGetVersion); }
QByteArray getTagLabels() { return taggedRequest(LifxMessage::DeviceGetTagLabels); }

QByteArray getState(const QByteArray &target) { return request(LifxMessage::LightGet, target); }
QByteArray getGroup(const QByteArray &target) { return request(LifxMessage::DeviceGetGroup, target); }
QByteArray getLocation(const QByteArray &target) { return request(LifxMessage::DeviceGetLocation, target); }
QByteArray getTags(const QByteArray &target) { return request(LifxMessage::DeviceGetTags, target); }

QByteArray getColorZones(const QByteArray &target, std::optional<qint64> zoneCount)
{
    QByteArray bytes = frame(LifxMessage::MultizoneGetColorZones, 38, false, true, target);
    bytes[36] = 0;
    // The last zone index: a count of 16 gives 15, while an unknown count asks for the first zone
    // alone.
    bytes[37] = zoneCount ? static_cast<char>(static_cast<quint8>(*zoneCount - 1)) : 0;
    return bytes;
}

QByteArray setLabel(const QByteArray &target, const QString &label)
{
    QByteArray bytes = frame(LifxMessage::DeviceSetLabel, 68, false, true, target);
    putBytes(bytes, 36, LabelField::field(label), LifxMessage::labelFieldSize);
    return bytes;
}

QByteArray setTags(const QByteArray &target, quint64 mask)
{
    QByteArray bytes = frame(LifxMessage::DeviceSetTags, 68, false, false, target);
    put<quint64>(bytes, 36, mask);
    return bytes;
}

QByteArray setTagLabels(const QByteArray &target, quint64 mask, const QString &label)
{
    QByteArray bytes = frame(LifxMessage::DeviceSetTagLabels, 76, false, false, target);
    put<quint64>(bytes, 36, mask);
    putBytes(bytes, 44, LabelField::field(label), LifxMessage::labelFieldSize);
    return bytes;
}

QByteArray setGroup(const QByteArray &target, const QByteArray &guid, const QString &label, qint64 updatedAt)
{
    return setMembership(LifxMessage::DeviceSetGroup, target, guid, label, updatedAt);
}

QByteArray setLocation(const QByteArray &target, const QByteArray &guid, const QString &label, qint64 updatedAt)
{
    return setMembership(LifxMessage::DeviceSetLocation, target, guid, label, updatedAt);
}

QByteArray setColour(const QByteArray &target, const LifxUnits::WireColour &colour)
{
    QByteArray bytes = frame(LifxMessage::LightSetColor, 49, false, false, target);
    putColour(bytes, 37, colour);
    return bytes;
}

QByteArray setColourZone(const QByteArray &target, qint64 zone, const LifxUnits::WireColour &colour)
{
    QByteArray bytes = frame(LifxMessage::MultizoneSetColorZones, 51, false, false, target);
    // The same index as first and last zone limits the change to one zone; only its low 8 bits are
    // kept.
    const auto index = static_cast<char>(static_cast<quint8>(zone));
    bytes[36] = index;
    bytes[37] = index;
    putColour(bytes, 38, colour);
    bytes[50] = 1;
    return bytes;
}

QByteArray setPower(const QByteArray &target, bool on, quint32 durationMs)
{
    QByteArray bytes = frame(LifxMessage::LightSetPower, 42, false, false, target);
    put<quint16>(bytes, 36, on ? 65535 : 0);
    put<quint32>(bytes, 38, durationMs);
    return bytes;
}

quint16 u16(const QByteArray &bytes, qsizetype offset) { return get<quint16>(bytes, offset); }
quint32 u32(const QByteArray &bytes, qsizetype offset) { return get<quint32>(bytes, offset); }
quint64 u64(const QByteArray &bytes, qsizetype offset) { return get<quint64>(bytes, offset); }

std::optional<Header> readHeader(const QByteArray &datagram)
{
    if (datagram.size() < LifxMessage::headerSize)
        return std::nullopt;
    Header header;
    // The length test above covers these reads; a datagram of exactly 36 bytes gives an empty
    // payload.
    header.type = u16(datagram, 32);
    header.target = datagram.mid(8, 8);
    header.payload = datagram.mid(LifxMessage::headerSize);
    return header;
}

QString idFromMac(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

} // namespace LifxFrame
