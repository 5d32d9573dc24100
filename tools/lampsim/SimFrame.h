#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

// The LIFX LAN frame as a lamp sees it: the 36-byte little-endian header, the message
// types a lamp answers or sends, and the 32-byte label field. The simulator keeps its
// own small codec so that it checks the application's codec rather than sharing it.
namespace SimFrame {

inline constexpr int HeaderSize = 36;
inline constexpr int TargetSize = 8;
inline constexpr int LabelSize = 32;
inline constexpr int GuidSize = 16;
inline constexpr quint16 Protocol = 1024;

namespace Type {
inline constexpr quint16 GetService = 2;
inline constexpr quint16 StateService = 3;
inline constexpr quint16 SetLabel = 24;
inline constexpr quint16 StateLabel = 25;
inline constexpr quint16 GetTags = 26;
inline constexpr quint16 SetTags = 27;
inline constexpr quint16 StateTags = 28;
inline constexpr quint16 GetTagLabels = 29;
inline constexpr quint16 SetTagLabels = 30;
inline constexpr quint16 StateTagLabels = 31;
inline constexpr quint16 GetVersion = 32;
inline constexpr quint16 StateVersion = 33;
inline constexpr quint16 Acknowledgement = 45;
inline constexpr quint16 GetLocation = 48;
inline constexpr quint16 SetLocation = 49;
inline constexpr quint16 StateLocation = 50;
inline constexpr quint16 GetGroup = 51;
inline constexpr quint16 SetGroup = 52;
inline constexpr quint16 StateGroup = 53;
inline constexpr quint16 LightGet = 101;
inline constexpr quint16 LightSetColor = 102;
inline constexpr quint16 LightState = 107;
inline constexpr quint16 LightSetPower = 117;
inline constexpr quint16 SetColorZones = 501;
inline constexpr quint16 GetColorZones = 502;
inline constexpr quint16 StateZone = 503;
inline constexpr quint16 StateMultiZone = 506;
} // namespace Type

// The message's name for logs ("LIGHT_GET"), or its number when it has none here.
QString typeName(quint16 type);

struct Header
{
    quint16 size = 0;
    quint16 protocol = 0;
    bool addressable = false;
    bool tagged = false;
    quint32 source = 0;
    QByteArray target; // 8 bytes
    bool resRequired = false;
    bool ackRequired = false;
    quint8 sequence = 0;
    quint16 type = 0;
};

// A header with protocol 1024 and addressable set. The target is cut or zero-padded to
// 8 bytes.
QByteArray header(quint16 type, quint16 size, const QByteArray &target, bool tagged, bool resRequired,
                  quint32 source, quint8 sequence = 0, bool ackRequired = false);

// The header of a datagram; nothing (with the reason in `problem`) when the datagram is
// shorter than a header, its size field disagrees with its length, or its protocol is
// not 1024.
std::optional<Header> parseHeader(const QByteArray &datagram, QString *problem = nullptr);

// Little-endian fields.
void appendU8(QByteArray &bytes, quint8 value);
void appendU16(QByteArray &bytes, quint16 value);
void appendU32(QByteArray &bytes, quint32 value);
void appendU64(QByteArray &bytes, quint64 value);
// Readers; the caller makes sure the field lies inside `bytes`.
quint8 u8At(const QByteArray &bytes, int offset);
quint16 u16At(const QByteArray &bytes, int offset);
quint32 u32At(const QByteArray &bytes, int offset);
quint64 u64At(const QByteArray &bytes, int offset);

// The text's UTF-8 bytes, at most 32, zero-filled to 32.
QByteArray labelField(const QString &text);
// The bytes before the first zero (all 32 when there is none) as UTF-8.
QString labelFromField(const QByteArray &field);
// `bytes` cut or zero-padded to `size`.
QByteArray fixedSize(const QByteArray &bytes, int size);

} // namespace SimFrame
