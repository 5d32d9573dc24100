/*
 * Turns header values and fields into frame bytes and back. The append functions add to the end of
 * a growing array, so header must write its fields in wire order, while parseHeader reads the same
 * layout through fixed offsets. A field moved on one side has to move on the other. No state is
 * kept between calls.
 */
#include "tools/lampsim/SimFrame.h"

#include <QtEndian>

using namespace Qt::StringLiterals;

namespace SimFrame {

// Numbers without a case still give readable text, so 999 becomes "message type 999" and callers
// need no check of their own.
QString typeName(quint16 type)
{
    switch (type) {
    case Type::GetService: return u"DEVICE_GETSERVICE"_s;
    case Type::StateService: return u"DEVICE_STATESERVICE"_s;
    case Type::SetLabel: return u"DEVICE_SETLABEL"_s;
    case Type::StateLabel: return u"DEVICE_STATELABEL"_s;
    case Type::GetTags: return u"DEVICE_GETTAGS"_s;
    case Type::SetTags: return u"DEVICE_SETTAGS"_s;
    case Type::StateTags: return u"DEVICE_STATETAGS"_s;
    case Type::GetTagLabels: return u"DEVICE_GETTAGLABELS"_s;
    case Type::SetTagLabels: return u"DEVICE_SETTAGLABELS"_s;
    case Type::StateTagLabels: return u"DEVICE_STATETAGLABELS"_s;
    case Type::GetVersion: return u"DEVICE_GETVERSION"_s;
    case Type::StateVersion: return u"DEVICE_STATEVERSION"_s;
    case Type::Acknowledgement: return u"DEVICE_ACKNOWLEDGEMENT"_s;
    case Type::GetLocation: return u"DEVICE_GETLOCATION"_s;
    case Type::SetLocation: return u"DEVICE_SETLOCATION"_s;
    case Type::StateLocation: return u"DEVICE_STATELOCATION"_s;
    case Type::GetGroup: return u"DEVICE_GETGROUP"_s;
    case Type::SetGroup: return u"DEVICE_SETGROUP"_s;
    case Type::StateGroup: return u"DEVICE_STATEGROUP"_s;
    case Type::LightGet: return u"LIGHT_GET"_s;
    case Type::LightSetColor: return u"LIGHT_SETCOLOR"_s;
    case Type::LightState: return u"LIGHT_STATE"_s;
    case Type::LightSetPower: return u"LIGHT_SETPOWER"_s;
    case Type::SetColorZones: return u"MULTIZONE_SETCOLORZONES"_s;
    case Type::GetColorZones: return u"MULTIZONE_GETCOLORZONES"_s;
    case Type::StateZone: return u"MULTIZONE_STATEZONE"_s;
    case Type::StateMultiZone: return u"MULTIZONE_STATEMULTIZONE"_s;
    default: return u"message type %1"_s.arg(type);
    }
}

// left() makes the cut and the append does the padding, so exactly `size` bytes come back even for
// empty input. The fixed offsets of the frame depend on that.
QByteArray fixedSize(const QByteArray &bytes, int size)
{
    QByteArray result = bytes.left(size);
    if (result.size() < size)
        result.append(size - result.size(), '\0');
    return result;
}

// `size` is written as given, so the caller must pass the length of the whole datagram, payload
// included; parseHeader refuses a frame whose field differs. The appends add up to 2 + 2 + 4 + 8 +
// 6 + 1 + 1 + 8 + 2 + 2 = 36 bytes.
QByteArray header(quint16 type, quint16 size, const QByteArray &target, bool tagged, bool resRequired,
                  quint32 source, quint8 sequence, bool ackRequired)
{
    QByteArray bytes;
    bytes.reserve(HeaderSize);
    appendU16(bytes, size);
    // The protocol number shares its word with flags: 1024 plus bit 12 is 0x1400, and the tagged
    // bit 13 makes it 0x3400.
    quint16 protocolWord = Protocol | (1u << 12);
    if (tagged)
        protocolWord |= (1u << 13);
    appendU16(bytes, protocolWord);
    appendU32(bytes, source);
    bytes.append(fixedSize(target, TargetSize));
    bytes.append(6, '\0');
    // Bit 0 asks for a response and bit 1 for an acknowledgement; both set gives 3.
    appendU8(bytes, static_cast<quint8>((resRequired ? 1 : 0) | (ackRequired ? 2 : 0)));
    appendU8(bytes, sequence);
    appendU64(bytes, 0);
    appendU16(bytes, type);
    appendU16(bytes, 0);
    return bytes;
}

std::optional<Header> parseHeader(const QByteArray &datagram, QString *problem)
{
    const auto refuse = [problem](const QString &why) -> std::optional<Header> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    // This check must come before the first read, because u16At and its siblings do not test the
    // length themselves.
    if (datagram.size() < HeaderSize)
        return refuse(u"datagram of %1 bytes is shorter than the 36-byte header"_s.arg(datagram.size()));
    Header h;
    h.size = u16At(datagram, 0);
    if (h.size != datagram.size())
        return refuse(u"size field says %1 bytes but the datagram has %2"_s.arg(h.size).arg(datagram.size()));
    const quint16 word = u16At(datagram, 2);
    // The mask drops the four flag bits, so 0x3400 and 0x1400 both yield 1024.
    h.protocol = word & 0x0fff;
    if (h.protocol != Protocol)
        return refuse(u"protocol %1 is not 1024"_s.arg(h.protocol));
    h.addressable = (word & (1u << 12)) != 0;
    h.tagged = (word & (1u << 13)) != 0;
    h.source = u32At(datagram, 4);
    // Offset 8 follows size, protocol word and source (2 + 2 + 4). The eight target bytes and six
    // filler bytes then put the flags at 22.
    h.target = datagram.mid(8, TargetSize);
    const quint8 flags = u8At(datagram, 22);
    h.resRequired = (flags & 1) != 0;
    h.ackRequired = (flags & 2) != 0;
    h.sequence = u8At(datagram, 23);
    h.type = u16At(datagram, 32);
    return h;
}

void appendU8(QByteArray &bytes, quint8 value) { bytes.append(static_cast<char>(value)); }

void appendU16(QByteArray &bytes, quint16 value)
{
    char raw[2];
    qToLittleEndian(value, raw);
    bytes.append(raw, sizeof raw);
}

void appendU32(QByteArray &bytes, quint32 value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, sizeof raw);
}

void appendU64(QByteArray &bytes, quint64 value)
{
    char raw[8];
    qToLittleEndian(value, raw);
    bytes.append(raw, sizeof raw);
}

quint8 u8At(const QByteArray &bytes, int offset) { return static_cast<quint8>(bytes.at(offset)); }

quint16 u16At(const QByteArray &bytes, int offset)
{
    // Reading through the pointer form works at odd offsets too, such as the colour that starts at
    // payload byte 1.
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

quint32 u32At(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

quint64 u64At(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint64>(bytes.constData() + offset);
}

// The limit counts UTF-8 bytes, not characters. A text that fills all 32 leaves no terminating
// zero, which labelFromField allows for.
QByteArray labelField(const QString &text) { return fixedSize(text.toUtf8(), LabelSize); }

QString labelFromField(const QByteArray &field)
{
    const QByteArray bytes = field.left(LabelSize);
    const qsizetype end = bytes.indexOf('\0');
    return QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
}

} // namespace SimFrame
