/*
 * Turns a libplist tree into the bytes of a binary property list in two passes. The first walks
 * the tree recursively, numbers its objects and encodes each distinct scalar on the way; the
 * second goes through the objects in number order, notes where each starts, and ends with the
 * offset table and the trailer. Reference and offset widths depend on totals known only after the
 * walk, so until then containers are kept as lists of object numbers. A walk that went over the
 * object limit leaves unusable references and must not be followed by the second pass.
 */
#include "foundation/PlistBinaryWriter.h"

#include "foundation/PlistNodes.h"

#include <QHash>

#include <plist/plist.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The object markers of the format (the high nibble of an object's first byte).
enum Marker : quint8 {
    IntegerMarker = 0x1,
    RealMarker = 0x2,
    DateMarker = 0x3,
    DataMarker = 0x4,
    AsciiMarker = 0x5,
    Utf16Marker = 0x6,
    UidMarker = 0x8,
    ArrayMarker = 0xA,
    DictionaryMarker = 0xD,
};

// Writes just the low `width` bytes, so the caller must choose a width that holds the value: 300
// in 2 bytes gives 01 2C, but in 1 byte would lose the 01.
void appendBigEndian(QByteArray &out, quint64 value, int width)
{
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

// The fewest bytes that hold `value`: any width, as references and offsets may take.
int minimalWidth(quint64 value)
{
    int width = 1;
    // The width test comes first and keeps the shift below 64 bits, where it would be undefined.
    // Zero still takes one byte.
    while (width < 8 && value >> (width * 8) != 0)
        ++width;
    return width;
}

// Integer objects take 1, 2, 4 or 8 bytes.
int integerWidth(quint64 value)
{
    const int width = minimalWidth(value);
    // Rounds up to a width the format allows: 70000 fits in 3 bytes and so takes 4.
    return width <= 2 ? width : width <= 4 ? 4 : 8;
}

QByteArray integerObject(quint64 bits, int width)
{
    // The low nibble holds the power of two of the width, so widths 1, 2, 4 and 8 give 0, 1, 2 and
    // 3. Any other width would be misdescribed.
    QByteArray out(1, static_cast<char>(IntegerMarker << 4 | std::countr_zero(static_cast<unsigned>(width))));
    appendBigEndian(out, bits, width);
    return out;
}

// A marker with its count: in the low nibble, or after it as an integer object.
QByteArray header(quint8 marker, quint64 count)
{
    // A low nibble of 15 announces that the count follows, so 14 is the largest count stored
    // inline. Fifteen ASCII characters start 5F 10 0F.
    if (count < 15)
        return QByteArray(1, static_cast<char>(marker << 4 | count));
    return QByteArray(1, static_cast<char>(marker << 4 | 0xF)) + integerObject(count, integerWidth(count));
}

QByteArray textObject(const char *utf8, qsizetype length)
{
    const QByteArrayView bytes(utf8, length);
    // In ASCII text the byte count equals the character count, so the length can go into the
    // header as it is. Empty text passes this test too and becomes the single byte 50.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<quint8>(c) < 0x80; }))
        return header(AsciiMarker, static_cast<quint64>(length)).append(bytes);
    const QString text = QString::fromUtf8(bytes);
    // The count is in UTF-16 units, neither bytes nor characters: "é" is two bytes of UTF-8 but is
    // written 61 00 E9, and a character outside the basic plane counts as two.
    QByteArray out = header(Utf16Marker, static_cast<quint64>(text.size()));
    for (const QChar c : text)
        appendBigEndian(out, c.unicode(), 2);
    return out;
}

QByteArray realObject(double value)
{
    const auto single = static_cast<float>(value);
    // Comparing bits rather than values keeps -0.0 apart from 0.0 and lets a NaN match itself. 0.5
    // survives the trip through float and takes 4 bytes; 0.1 does not and takes 8.
    if (std::bit_cast<quint64>(static_cast<double>(single)) == std::bit_cast<quint64>(value)) {
        QByteArray out(1, static_cast<char>(RealMarker << 4 | 2));
        appendBigEndian(out, std::bit_cast<quint32>(single), 4);
        return out;
    }
    QByteArray out(1, static_cast<char>(RealMarker << 4 | 3));
    appendBigEndian(out, std::bit_cast<quint64>(value), 8);
    return out;
}

// The objects of a tree, flattened: each scalar once, encoded; each container with the
// numbers of what it holds.
class Flattener
{
public:
    explicit Flattener(qint64 maxObjects) : m_maxObjects(maxObjects) {}

    bool add(plist_t node)
    {
        visit(node);
        // Once the limit is passed the walk stops descending and hands out 0 as a placeholder
        // number, so the result counts only when this is true.
        return !m_tooMany;
    }

    QByteArray write() const
    {
        const auto count = static_cast<quint64>(m_objects.size());
        // References need to hold the highest number, not the count: 256 objects still fit 1-byte
        // references, 257 need 2. The walk adds at least one object, so the subtraction cannot
        // wrap.
        const int refSize = minimalWidth(count - 1);
        QByteArray out("bplist00");
        std::vector<quint64> offsets;
        offsets.reserve(m_objects.size());
        for (const Object &object : m_objects) {
            offsets.push_back(static_cast<quint64>(out.size()));
            if (!object.container) {
                out.append(QByteArrayView(m_scalars).sliced(object.start, object.length));
                continue;
            }
            // A dictionary stores two references for each entry but declares the number of
            // entries.
            const quint64 held = object.marker == DictionaryMarker ? object.length / 2 : object.length;
            out.append(header(object.marker, held));
            for (qsizetype i = 0; i < object.length; ++i)
                appendBigEndian(out, m_refs[static_cast<std::size_t>(object.start + i)], refSize);
        }
        const auto table = static_cast<quint64>(out.size());
        // The table lies after every object, so a width that holds its own position holds each
        // offset in it.
        const int offsetSize = minimalWidth(table);
        for (const quint64 offset : offsets)
            appendBigEndian(out, offset, offsetSize);
        // The trailer is 32 bytes: 6 zeros, the two widths, then three 8-byte numbers. Readers
        // find it by counting back from the end, so nothing may follow it.
        out.append(QByteArray(6, '\0'));
        out.append(static_cast<char>(offsetSize));
        out.append(static_cast<char>(refSize));
        appendBigEndian(out, count, 8);
        appendBigEndian(out, 0, 8); // the top object comes first
        appendBigEndian(out, table, 8);
        return out;
    }

private:
    struct Object {
        bool container;
        quint8 marker;   // of a container
        qsizetype start;  // in m_scalars, or in m_refs for a container
        qsizetype length; // bytes, or references (a dictionary's keys, then its values)
    };

    quint32 newObject(const Object &object)
    {
        if (static_cast<qint64>(m_objects.size()) >= m_maxObjects)
            m_tooMany = true;
        // The object is added even over the limit, because fill() will index it by the number
        // returned here.
        m_objects.push_back(object);
        return static_cast<quint32>(m_objects.size() - 1);
    }

    quint32 scalar(const QByteArray &encoded)
    {
        // The key is the whole encoding, marker included, so integer 1 and real 1.0 stay separate
        // objects, while a dictionary key and a string with the same text share one.
        const auto shared = m_shared.constFind(encoded);
        if (shared != m_shared.cend())
            return *shared;
        // The start is the buffer's size before the append below, so these two steps must keep
        // their order.
        const quint32 index = newObject({false, 0, m_scalars.size(), encoded.size()});
        m_scalars.append(encoded);
        m_shared.insert(encoded, index);
        return index;
    }

    // Fills in what the container numbered `index` holds, once all of it is numbered.
    quint32 fill(quint32 index, const std::vector<quint32> &held)
    {
        // Containers are addressed by number because m_objects may have been reallocated while the
        // contents were visited.
        m_objects[index].start = static_cast<qsizetype>(m_refs.size());
        m_objects[index].length = static_cast<qsizetype>(held.size());
        m_refs.insert(m_refs.end(), held.begin(), held.end());
        return index;
    }

    // Returns the number of the object that stands for `node`, which the parent stores as its
    // reference. Recursion goes as deep as the tree nests.
    quint32 visit(plist_t node)
    {
        if (m_tooMany)
            return 0;
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t flag = 0;
            plist_get_bool_val(node, &flag);
            return scalar(QByteArray(1, flag ? '\x09' : '\x08'));
        }
        case PLIST_UINT: {
            uint64_t bits = 0;
            plist_get_uint_val(node, &bits);
            // Negative numbers take the 8 bytes of their two's complement.
            return scalar(integerObject(bits, static_cast<qint64>(bits) < 0 ? 8 : integerWidth(bits)));
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return scalar(realObject(value));
        }
        case PLIST_DATE: {
            int32_t seconds = 0;
            int32_t usec = 0;
            plist_get_date_val(node, &seconds, &usec);
            // libplist splits a time before the epoch into its truncated seconds and the
            // size of the fraction.
            const double fraction = std::abs(usec) / 1e6;
            const double time = seconds < 0 ? seconds - fraction : seconds + fraction;
            QByteArray out(1, static_cast<char>(DateMarker << 4 | 3));
            appendBigEndian(out, std::bit_cast<quint64>(time), 8);
            return scalar(out);
        }
        case PLIST_STRING:
        case PLIST_KEY: {
            uint64_t length = 0;
            const char *text = plist_get_string_ptr(node, &length);
            return scalar(textObject(text, static_cast<qsizetype>(length)));
        }
        case PLIST_DATA: {
            uint64_t length = 0;
            const char *bytes = plist_get_data_ptr(node, &length);
            return scalar(header(DataMarker, length).append(QByteArrayView(bytes, static_cast<qsizetype>(length))));
        }
        case PLIST_UID: {
            uint64_t uid = 0;
            plist_get_uid_val(node, &uid);
            const int width = integerWidth(uid);
            // A UID's low nibble is its width less one, unlike an integer's: UID 300 is written 81
            // 01 2C.
            QByteArray out(1, static_cast<char>(UidMarker << 4 | (width - 1)));
            appendBigEndian(out, uid, width);
            return scalar(out);
        }
        case PLIST_ARRAY: {
            // The container takes its number before its contents, which is what makes the top
            // object number 0.
            const quint32 index = newObject({true, ArrayMarker, 0, 0});
            // Collected locally, since nested containers append their own references to m_refs
            // meanwhile and this one's must lie side by side.
            std::vector<quint32> held;
            PlistNodes::forEachElement(node, [&](plist_t item) {
                held.push_back(visit(item));
                return true;
            });
            return fill(index, held);
        }
        case PLIST_DICT: {
            const quint32 index = newObject({true, DictionaryMarker, 0, 0});
            std::vector<quint32> keys;
            std::vector<quint32> values;
            PlistNodes::forEachEntry(node, [&](const char *key, plist_t item) {
                keys.push_back(scalar(textObject(key, static_cast<qsizetype>(std::strlen(key)))));
                values.push_back(visit(item));
                return true;
            });
            // The format wants all keys before all values. {"a": 1, "b": 1} numbers the dictionary
            // 0, "a" 1, the shared 1 as 2 and "b" 3, so the references are 1, 3, 2, 2.
            keys.insert(keys.end(), values.begin(), values.end());
            return fill(index, keys);
        }
        default:
            // The trees written here are built from values; nothing else occurs.
            return scalar(QByteArray(1, '\0'));
        }
    }

    const qint64 m_maxObjects;
    bool m_tooMany = false;
    std::vector<Object> m_objects;
    QByteArray m_scalars;
    std::vector<quint32> m_refs;
    QHash<QByteArray, quint32> m_shared;
};

} // namespace

// `node` must be a plist_t; it is only read, and stays the caller's. `error` may be null.
QByteArray PlistBinaryWriter::write(void *node, qint64 maxObjects, QString *error)
{
    Flattener objects(maxObjects);
    if (!objects.add(static_cast<plist_t>(node))) {
        if (error)
            *error = u"it would hold more than %1 objects, more than a property list may hold to be read back"_s.arg(
                maxObjects);
        return {};
    }
    return objects.write();
}
