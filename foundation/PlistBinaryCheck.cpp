#include "foundation/PlistBinaryCheck.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 headerSize = 8;
constexpr qint64 trailerSize = 32;
// Dates are kept as seconds since 2001-01-01 in 32 bits once parsed.
constexpr double earliestDate = -2147483648.0;
constexpr double latestDate = 2147483647.0;

qint64 saturatingAdd(qint64 a, qint64 b, qint64 cap) { return (a >= cap || b >= cap || a + b >= cap) ? cap : a + b; }

// Reads the structure of one bplist00 document. Every read is bounds-checked; a
// failure records the first reason and later reads are skipped.
class BinaryPlistReader
{
public:
    BinaryPlistReader(const QByteArray &bytes, const PlistReadLimits &limits) : m_bytes(bytes), m_limits(limits) {}

    QString check()
    {
        if (!readTrailer() || !walk())
            return m_error;
        return {};
    }

private:
    struct Object {
        int marker = 0;
        qint64 count = 0;          // elements of a container; payload length of text and data
        qint64 payloadStart = 0;   // first byte after the marker and length
        qint64 payloadBytes = 0;   // bytes of the payload (references for containers)
        bool container() const { return marker == 0xA || marker == 0xC || marker == 0xD; }
        qint64 references() const { return marker == 0xD ? count * 2 : (container() ? count : 0); }
    };

    bool fail(const QString &reason)
    {
        if (m_error.isEmpty())
            m_error = u"binary property list: "_s + reason;
        return false;
    }

    // A big-endian unsigned number of `size` bytes (1 to 8) at `at`, which the caller
    // has checked lies inside the document.
    quint64 readNumber(qint64 at, qint64 size) const
    {
        quint64 value = 0;
        for (qint64 i = 0; i < size; ++i)
            value = (value << 8) | static_cast<quint8>(m_bytes.at(at + i));
        return value;
    }

    bool readTrailer()
    {
        const qint64 size = m_bytes.size();
        if (size < headerSize + 1 + trailerSize)
            return fail(u"too short (%1 bytes)"_s.arg(size));
        if (!m_bytes.startsWith("bplist00"))
            return fail(u"unsupported version"_s);
        const qint64 trailer = size - trailerSize;
        m_offsetSize = static_cast<quint8>(m_bytes.at(trailer + 6));
        m_refSize = static_cast<quint8>(m_bytes.at(trailer + 7));
        const quint64 objects = readNumber(trailer + 8, 8);
        const quint64 top = readNumber(trailer + 16, 8);
        const quint64 table = readNumber(trailer + 24, 8);
        // Any width from 1 to 8 bytes: libplist writes 3-byte ones past 65,535 objects.
        auto validSize = [](qint64 s) { return s >= 1 && s <= 8; };
        if (!validSize(m_offsetSize) || !validSize(m_refSize))
            return fail(u"bad offset or reference size in the trailer"_s);
        if (objects == 0 || objects > static_cast<quint64>(m_limits.maxObjects))
            return fail(u"declares %1 objects (at most %2 allowed)"_s.arg(objects).arg(m_limits.maxObjects));
        if (top >= objects)
            return fail(u"top object %1 is beyond the %2 objects"_s.arg(top).arg(objects));
        if (table < static_cast<quint64>(headerSize + 1) || table > static_cast<quint64>(trailer)
            || objects > static_cast<quint64>(trailer - static_cast<qint64>(table)) / static_cast<quint64>(m_offsetSize))
            return fail(u"offset table lies outside the document"_s);
        m_objectCount = static_cast<qint64>(objects);
        m_top = static_cast<qint64>(top);
        m_table = static_cast<qint64>(table);
        return true;
    }

    // The length that follows a marker whose low nibble is 0xF: an integer object.
    std::optional<qint64> readExtendedLength(qint64 &at)
    {
        if (at >= m_table)
            return std::nullopt;
        const int marker = static_cast<quint8>(m_bytes.at(at));
        if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3)
            return std::nullopt;
        const qint64 size = qint64(1) << (marker & 0x0F);
        if (at + 1 + size > m_table)
            return std::nullopt;
        const quint64 length = readNumber(at + 1, size);
        if (length > static_cast<quint64>(m_table))
            return std::nullopt;
        at += 1 + size;
        return static_cast<qint64>(length);
    }

    std::optional<Object> readObject(qint64 index)
    {
        const quint64 offset = readNumber(m_table + index * m_offsetSize, m_offsetSize);
        if (offset < static_cast<quint64>(headerSize) || offset >= static_cast<quint64>(m_table)) {
            fail(u"object %1 has an offset outside the document"_s.arg(index));
            return std::nullopt;
        }
        qint64 at = static_cast<qint64>(offset);
        const int byte = static_cast<quint8>(m_bytes.at(at));
        Object object;
        object.marker = byte >> 4;
        const int low = byte & 0x0F;
        ++at;
        qint64 count = low;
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
            object.payloadBytes = 0;
            break;
        case 0x1:
            if (low > 4)
                return unsupported(index, byte);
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
            object.payloadBytes = low + 1;
            break;
        case 0xA:
        case 0xC:
            object.payloadBytes = count * m_refSize;
            break;
        case 0xD:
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
        if ((object.marker == 0x5 || object.marker == 0x6) && holdsNul(object)) {
            fail(u"object %1 is text holding the character U+0000"_s.arg(index));
            return std::nullopt;
        }
        if (object.marker == 0x3) {
            const double seconds = std::bit_cast<double>(readNumber(at, 8));
            if (!(seconds >= earliestDate && seconds <= latestDate)) {
                fail(u"object %1 is a date out of range"_s.arg(index));
                return std::nullopt;
            }
        }
        return object;
    }

    // The property-list library keeps text NUL-terminated and stops the program when a
    // key's length and its terminated length differ, so no text may hold U+0000.
    bool holdsNul(const Object &object) const
    {
        const QByteArrayView payload = QByteArrayView(m_bytes).sliced(object.payloadStart, object.payloadBytes);
        if (object.marker == 0x5)
            return payload.contains('\0');
        for (qsizetype i = 0; i + 1 < payload.size(); i += 2) {
            if (payload.at(i) == '\0' && payload.at(i + 1) == '\0')
                return true;
        }
        return false;
    }

    std::optional<Object> unsupported(qint64 index, int byte)
    {
        fail(u"object %1 has an unsupported type (marker 0x%2)"_s.arg(index).arg(byte, 2, 16, QLatin1Char('0')));
        return std::nullopt;
    }

    // Depth-first walk from the top object. Each object is read once; for each the
    // walk keeps the height of containers below it and the objects and bytes it
    // expands to, so that sharing cannot hide a deep or enormous result.
    bool walk()
    {
        enum : quint8 { Unseen, Open, Done };
        std::vector<quint8> state(static_cast<size_t>(m_objectCount), Unseen);
        std::vector<int> height(static_cast<size_t>(m_objectCount), 0);
        std::vector<qint64> expandedObjects(static_cast<size_t>(m_objectCount), 0);
        std::vector<qint64> expandedBytes(static_cast<size_t>(m_objectCount), 0);
        std::vector<bool> isText(static_cast<size_t>(m_objectCount), false);
        const qint64 objectCap = m_limits.maxObjects + 1;
        const qint64 byteCap = m_limits.maxBytes + 1;

        struct Frame {
            qint64 index;
            Object object;
            qint64 next = 0; // the next reference to follow
            int depth;       // containers on the path, this one included
        };
        std::vector<Frame> stack;

        // Opens `index` reached with `depth` containers above it; false on failure.
        auto enter = [&](qint64 index, int depth, bool isKey) -> bool {
            const auto i = static_cast<size_t>(index);
            if (state[i] == Open)
                return fail(u"object %1 contains itself (a reference cycle)"_s.arg(index));
            if (state[i] == Done) {
                if (isKey && !isText[i])
                    return fail(u"a dictionary key (object %1) is not text"_s.arg(index));
                if (depth + height[i] > m_limits.maxDepth)
                    return fail(u"nested deeper than %1 levels"_s.arg(m_limits.maxDepth));
                return true;
            }
            std::optional<Object> object = readObject(index);
            if (!object)
                return false;
            if (isKey && object->marker != 0x5 && object->marker != 0x6)
                return fail(u"a dictionary key (object %1) is not text"_s.arg(index));
            isText[i] = object->marker == 0x5 || object->marker == 0x6;
            if (!object->container()) {
                state[i] = Done;
                expandedObjects[i] = 1;
                // Numbers, dates and UIDs are bounded by the object count; text and
                // data by the bytes they hold.
                expandedBytes[i] = object->marker == 0x4 || isText[i] ? std::min(object->payloadBytes, byteCap) : 0;
                return true;
            }
            if (depth + 1 > m_limits.maxDepth)
                return fail(u"nested deeper than %1 levels"_s.arg(m_limits.maxDepth));
            state[i] = Open;
            stack.push_back({index, *object, 0, depth + 1});
            return true;
        };

        if (!enter(m_top, 0, false))
            return false;
        while (!stack.empty()) {
            Frame &frame = stack.back();
            if (frame.next < frame.object.references()) {
                const qint64 at = frame.object.payloadStart + frame.next * m_refSize;
                const quint64 ref = readNumber(at, m_refSize);
                const bool isKey = frame.object.marker == 0xD && frame.next < frame.object.count;
                ++frame.next;
                if (ref >= static_cast<quint64>(m_objectCount))
                    return fail(u"object %1 refers to object %2 beyond the %3 objects"_s.arg(frame.index)
                                    .arg(ref)
                                    .arg(m_objectCount));
                if (!enter(static_cast<qint64>(ref), frame.depth, isKey))
                    return false;
                continue;
            }
            // Every reference is done: total up this container.
            const Frame done = frame;
            stack.pop_back();
            qint64 objects = 1;
            qint64 bytes = 0;
            int below = 0;
            for (qint64 r = 0; r < done.object.references(); ++r) {
                const auto child = static_cast<size_t>(readNumber(done.object.payloadStart + r * m_refSize, m_refSize));
                const bool isKey = done.object.marker == 0xD && r < done.object.count;
                if (!isKey)
                    objects = saturatingAdd(objects, expandedObjects[child], objectCap);
                bytes = saturatingAdd(bytes, expandedBytes[child], byteCap);
                below = std::max(below, height[child]);
            }
            if (objects >= objectCap)
                return fail(u"expands to more than %1 objects"_s.arg(m_limits.maxObjects));
            if (bytes >= byteCap)
                return fail(u"expands to more than %1 bytes"_s.arg(m_limits.maxBytes));
            const auto i = static_cast<size_t>(done.index);
            state[i] = Done;
            height[i] = below + 1;
            expandedObjects[i] = objects;
            expandedBytes[i] = bytes;
        }
        return true;
    }

    const QByteArray &m_bytes;
    const PlistReadLimits &m_limits;
    qint64 m_offsetSize = 0;
    qint64 m_refSize = 0;
    qint64 m_objectCount = 0;
    qint64 m_top = 0;
    qint64 m_table = 0;
    QString m_error;
};

} // namespace

QString checkBinaryPlist(const QByteArray &bytes, const PlistReadLimits &limits)
{
    return BinaryPlistReader(bytes, limits).check();
}
