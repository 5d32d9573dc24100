/*
 * Reads a binary property list in place, without building a tree of values. The constructor checks
 * the trailer, which gives the object count, the top object and the offset table; object() then
 * turns an index into a checked marker and extent, and reference() turns a container's entry into
 * the next index. The value readers rely on an Object that object() returned, because they do no
 * bounds checks themselves. The first failure is kept in m_error and makes later object() and
 * reference() calls return nothing.
 */
#include "foundation/BinaryPlistObjects.h"

#include <QtEndian>

#include <bit>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 headerSize = 8;
constexpr qint64 trailerSize = 32;
// Dates are kept as seconds since 2001-01-01 in 32 bits once parsed.
constexpr double earliestDate = -2147483648.0;
constexpr double latestDate = 2147483647.0;

} // namespace

BinaryPlistObjects::BinaryPlistObjects(const QByteArray &bytes, qint64 maxObjects) : m_bytes(bytes)
{
    readTrailer(maxObjects);
}

bool BinaryPlistObjects::fail(const QString &reason)
{
    // Later failures are often consequences of the first, so only the first reason is kept.
    if (m_error.isEmpty())
        m_error = u"binary property list: "_s + reason;
    return false;
}

quint64 BinaryPlistObjects::number(qint64 at, qint64 size) const
{
    const char *bytes = m_bytes.constData() + at;
    switch (size) {
    case 1: return static_cast<quint8>(*bytes);
    case 2: return qFromBigEndian<quint16>(bytes);
    case 4: return qFromBigEndian<quint32>(bytes);
    case 8: return qFromBigEndian<quint64>(bytes);
    default: {
        // Widths such as 3 have no fixed-size reader and are put together byte by byte: 01 02 03
        // gives 0x010203, or 66051.
        quint64 value = 0;
        for (qint64 i = 0; i < size; ++i)
            value = (value << 8) | static_cast<quint8>(bytes[i]);
        return value;
    }
    }
}

bool BinaryPlistObjects::readTrailer(qint64 maxObjects)
{
    const qint64 size = m_bytes.size();
    // The smallest document accepted is 41 bytes: 8 of header, 1 of object data and 32 of trailer.
    if (size < headerSize + 1 + trailerSize)
        return fail(u"too short (%1 bytes)"_s.arg(size));
    if (!m_bytes.startsWith("bplist00"))
        return fail(u"unsupported version"_s);
    const qint64 trailer = size - trailerSize;
    m_offsetSize = static_cast<quint8>(m_bytes.at(trailer + 6));
    m_refSize = static_cast<quint8>(m_bytes.at(trailer + 7));
    // These three stay unsigned until they have been checked, so a huge value cannot turn negative
    // and slip past a comparison.
    const quint64 objects = number(trailer + 8, 8);
    const quint64 top = number(trailer + 16, 8);
    const quint64 table = number(trailer + 24, 8);
    // Any width from 1 to 8 bytes: libplist writes 3-byte ones past 65,535 objects.
    auto validSize = [](qint64 s) { return s >= 1 && s <= 8; };
    if (!validSize(m_offsetSize) || !validSize(m_refSize))
        return fail(u"bad offset or reference size in the trailer"_s);
    if (objects == 0 || objects > static_cast<quint64>(maxObjects))
        return fail(u"declares %1 objects (at most %2 allowed)"_s.arg(objects).arg(maxObjects));
    if (top >= objects)
        return fail(u"top object %1 is beyond the %2 objects"_s.arg(top).arg(objects));
    // The order of the tests matters: the table must be known to start at or before the trailer
    // before the subtraction. Dividing the room avoids a product that could overflow. With the
    // trailer at 100, the table at 80 and 3-byte offsets, 20 / 3 leaves room for 6 objects.
    if (table < static_cast<quint64>(headerSize + 1) || table > static_cast<quint64>(trailer)
        || objects > static_cast<quint64>(trailer - static_cast<qint64>(table)) / static_cast<quint64>(m_offsetSize))
        return fail(u"offset table lies outside the document"_s);
    m_objectCount = static_cast<qint64>(objects);
    m_top = static_cast<qint64>(top);
    m_table = static_cast<qint64>(table);
    return true;
}

// The length that follows a marker whose low nibble is 0xF: an integer object.
std::optional<qint64> BinaryPlistObjects::readExtendedLength(qint64 &at)
{
    if (at >= m_table)
        return std::nullopt;
    const int marker = static_cast<quint8>(m_bytes.at(at));
    if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3)
        return std::nullopt;
    // The low nibble is a power of two: marker 0x11 announces 2 bytes, so 11 01 00 is the length
    // 256 and moves `at` on by 3.
    const qint64 size = qint64(1) << (marker & 0x0F);
    if (at + 1 + size > m_table)
        return std::nullopt;
    const quint64 length = number(at + 1, size);
    // No object can hold more items than there are bytes before the table; this bound also keeps
    // the size products in object() small.
    if (length > static_cast<quint64>(m_table))
        return std::nullopt;
    at += 1 + size;
    return static_cast<qint64>(length);
}

std::optional<BinaryPlistObjects::Object> BinaryPlistObjects::object(qint64 index)
{
    if (!ok() || index < 0 || index >= m_objectCount)
        return std::nullopt;
    // The table holds one offset of m_offsetSize bytes per object, in index order, and
    // readTrailer() has checked that all of them fit before the trailer.
    const quint64 offset = number(m_table + index * m_offsetSize, m_offsetSize);
    // Object data lies between the header and the offset table, so an offset into either is
    // refused.
    if (offset < static_cast<quint64>(headerSize) || offset >= static_cast<quint64>(m_table)) {
        fail(u"object %1 has an offset outside the document"_s.arg(index));
        return std::nullopt;
    }
    qint64 at = static_cast<qint64>(offset);
    const int byte = static_cast<quint8>(m_bytes.at(at));
    Object object;
    object.index = index;
    object.marker = byte >> 4;
    const int low = byte & 0x0F;
    ++at;
    qint64 count = low;
    // Only these kinds use the low nibble 0xF to say that a length follows. For the others the
    // nibble gives a width or a value, and the switch below checks it.
    const bool counted = object.marker == 0x4 || object.marker == 0x5 || object.marker == 0x6 || object.container();
    if (counted && low == 0x0F) {
        const std::optional<qint64> length = readExtendedLength(at);
        if (!length) {
            fail(u"object %1 has a bad length"_s.arg(index));
            return std::nullopt;
        }
        count = *length;
    }
    switch (object.marker) {
    case 0x0:
        if (low != 0x8 && low != 0x9)
            return unsupported(index, byte);
        // The marker byte itself holds the truth value, so nothing follows it.
        object.payloadBytes = 0;
        break;
    case 0x1:
        if (low > 4)
            return unsupported(index, byte);
        // Widths are 1, 2, 4, 8 or 16 bytes for the nibbles 0 to 4.
        object.payloadBytes = qint64(1) << low;
        break;
    case 0x2:
        if (low != 2 && low != 3)
            return unsupported(index, byte);
        object.payloadBytes = qint64(1) << low;
        break;
    case 0x3:
        if (low != 3)
            return unsupported(index, byte);
        object.payloadBytes = 8;
        break;
    case 0x4:
    case 0x5:
        object.payloadBytes = count;
        break;
    case 0x6:
        object.payloadBytes = count * 2;
        break;
    case 0x8:
        if (low != 0 && low != 1 && low != 3 && low != 7)
            return unsupported(index, byte);
        // A UID's nibble is its width less one, so the widths accepted are 1, 2, 4 and 8 bytes,
        // which number() can read.
        object.payloadBytes = low + 1;
        break;
    case 0xA:
    case 0xC:
        object.payloadBytes = count * m_refSize;
        break;
    case 0xD:
        // Each entry has a key reference and a value reference: 3 entries with 2-byte references
        // take 12 bytes.
        object.payloadBytes = count * 2 * m_refSize;
        break;
    default:
        return unsupported(index, byte);
    }
    object.count = count;
    object.payloadStart = at;
    // count is at most the table offset, so the products above cannot overflow.
    if (object.payloadBytes > m_table - at) {
        fail(u"object %1 runs past the object data"_s.arg(index));
        return std::nullopt;
    }
    // This scan and the date read below touch the payload, so they must come after the extent
    // check.
    if ((object.marker == 0x5 || object.marker == 0x6) && holdsNul(object)) {
        fail(u"object %1 is text holding the character U+0000"_s.arg(index));
        return std::nullopt;
    }
    if (object.marker == 0x3) {
        const double seconds = std::bit_cast<double>(number(at, 8));
        // Written as a negated range so that NaN, which fails every comparison, is refused as
        // well.
        if (!(seconds >= earliestDate && seconds <= latestDate)) {
            fail(u"object %1 is a date out of range"_s.arg(index));
            return std::nullopt;
        }
    }
    return object;
}

std::optional<qint64> BinaryPlistObjects::reference(const Object &container, qint64 n)
{
    // An `n` out of range gives nothing but records no failure, unlike a reference to an object
    // that does not exist.
    if (!ok() || n < 0 || n >= container.references())
        return std::nullopt;
    const quint64 ref = number(container.payloadStart + n * m_refSize, m_refSize);
    if (ref >= static_cast<quint64>(m_objectCount)) {
        fail(u"object %1 refers to object %2 beyond the %3 objects"_s.arg(container.index).arg(ref).arg(m_objectCount));
        return std::nullopt;
    }
    return static_cast<qint64>(ref);
}

// The property-list library keeps text NUL-terminated and stops the program when a
// key's length and its terminated length differ, so no text may hold U+0000.
bool BinaryPlistObjects::holdsNul(const Object &object) const
{
    const QByteArrayView payload = QByteArrayView(m_bytes).sliced(object.payloadStart, object.payloadBytes);
    if (object.marker == 0x5)
        return payload.contains('\0');
    // The step of two keeps to whole characters. In 01 00 00 41 the two zeros in the middle belong
    // to different characters, so the text is accepted.
    for (qsizetype i = 0; i + 1 < payload.size(); i += 2) {
        if (payload.at(i) == '\0' && payload.at(i + 1) == '\0')
            return true;
    }
    return false;
}

std::optional<BinaryPlistObjects::Object> BinaryPlistObjects::unsupported(qint64 index, int byte)
{
    // The whole marker byte is reported, padded to two digits, so that 0x09 does not appear as
    // 0x9.
    fail(u"object %1 has an unsupported type (marker 0x%2)"_s.arg(index).arg(byte, 2, 16, QLatin1Char('0')));
    return std::nullopt;
}

std::optional<QString> BinaryPlistObjects::text(const Object &object) const
{
    const char *payload = m_bytes.constData() + object.payloadStart;
    if (object.marker == 0x5)
        return QString::fromUtf8(payload, object.payloadBytes);
    if (object.marker != 0x6)
        return std::nullopt;
    // The loop below sets each character, so the buffer need not be cleared first. Surrogate pairs
    // pass through as two units, as QString keeps them.
    QString text(object.count, Qt::Uninitialized);
    for (qint64 i = 0; i < object.count; ++i)
        text[i] = QChar(static_cast<char16_t>(number(object.payloadStart + 2 * i, 2)));
    return text;
}

bool BinaryPlistObjects::isText(const Object &object, QLatin1StringView latin1) const
{
    // UTF-16 text never matches here, even when it spells the same characters.
    return object.marker == 0x5
           && QLatin1StringView(m_bytes.constData() + object.payloadStart, object.payloadBytes) == latin1;
}

// Up to 4 bytes an unsigned number, 8 bytes a signed one, and of 16 bytes the low 8 as
// an unsigned number, capped at the largest signed one.
std::optional<qint64> BinaryPlistObjects::integer(const Object &object) const
{
    if (object.marker != 0x1)
        return std::nullopt;
    if (object.payloadBytes == 16) {
        // The number is big-endian, so its low half is the second 8 bytes; the high half is
        // ignored.
        const quint64 low = number(object.payloadStart + 8, 8);
        return static_cast<qint64>(std::min<quint64>(low, std::numeric_limits<qint64>::max()));
    }
    // Shorter numbers are widened with zeros, so only 8 bytes can come out negative: one byte FF
    // is 255, eight of them are -1.
    return static_cast<qint64>(number(object.payloadStart, object.payloadBytes));
}

std::optional<double> BinaryPlistObjects::real(const Object &object) const
{
    if (object.marker != 0x2)
        return std::nullopt;
    if (object.payloadBytes == 4)
        return static_cast<double>(std::bit_cast<float>(static_cast<quint32>(number(object.payloadStart, 4))));
    return std::bit_cast<double>(number(object.payloadStart, 8));
}

std::optional<bool> BinaryPlistObjects::boolean(const Object &object) const
{
    if (object.marker != 0x0)
        return std::nullopt;
    // A boolean has no payload; the byte just before payloadStart is its marker, 0x08 for false
    // and 0x09 for true.
    return static_cast<quint8>(m_bytes.at(object.payloadStart - 1)) == 0x09;
}

std::optional<QByteArray> BinaryPlistObjects::data(const Object &object) const
{
    if (object.marker != 0x4)
        return std::nullopt;
    return m_bytes.mid(object.payloadStart, object.payloadBytes);
}

std::optional<quint64> BinaryPlistObjects::uid(const Object &object) const
{
    if (object.marker != 0x8)
        return std::nullopt;
    return number(object.payloadStart, object.payloadBytes);
}
