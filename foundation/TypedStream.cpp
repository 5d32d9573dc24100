/*
 * Decodes one archived colour from a byte stream in a single forward pass: header, type string,
 * object head, class chain, then the colour's kind and components. The reading methods share an
 * offset, a byte order set by the header and a table of strings met so far, so they must run in
 * stream order. A failure at any depth is thrown as Failure and turned into an error result in
 * readColour().
 */
#include "foundation/TypedStream.h"

#include <QtEndian>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Head bytes of the format. Any other value of a head byte is a literal small integer,
// or, where a string or object is expected, a reference to one read earlier.
constexpr qint8 TagInteger2 = -127;
constexpr qint8 TagInteger4 = -126;
constexpr qint8 TagFloat = -125;
constexpr qint8 TagNew = -124;
constexpr qint8 TagNil = -123;
constexpr qint8 TagEndOfObject = -122;
constexpr qint8 FirstTag = -128;
constexpr qint8 LastTag = -111;
// The first value after the reserved tags, -110 or byte 0x92, stands for string 0 of the table;
// 0x93 stands for string 1.
constexpr qint64 FirstReference = LastTag + 1;

constexpr int StreamerVersion = 4;
constexpr char LittleEndianSignature[] = "streamtyped";
constexpr char BigEndianSignature[] = "typedstream";

// Thrown by Reader::fail() and caught in TypedStream::readColour(), so it does not leave this
// source file.
struct Failure
{
    QString reason;
};

// Keeps only a reference to the data, which must outlive the reader. One reader serves one
// archive, as the offset and the string table are not reset.
class Reader final
{
public:
    explicit Reader(const QByteArray &data) : m_data(data) {}

    TypedStreamColour readColourArchive()
    {
        readHeader();
        if (readSharedString() != "@")
            fail(u"the archive does not begin with an object"_s);
        if (readHead() != TagNew)
            fail(u"the root object is not stored in the archive"_s);
        readClassChain();
        return readColourContents();
    }

private:
    [[noreturn]] static void fail(const QString &reason) { throw Failure{reason}; }

    QByteArray readBytes(qint64 count)
    {
        // Comparing with what is left, instead of adding `count` to the offset, cannot overflow.
        // Lengths from the stream come through here too, so an oversized one fails before anything
        // is copied.
        if (count < 0 || count > m_data.size() - m_offset)
            fail(u"the archive ends early"_s);
        QByteArray bytes = m_data.mid(m_offset, count);
        m_offset += count;
        return bytes;
    }

    qint8 readHead()
    {
        const QByteArray byte = readBytes(1);
        return static_cast<qint8>(byte.at(0));
    }

    template <typename T> T readFixed()
    {
        const QByteArray bytes = readBytes(sizeof(T));
        return m_bigEndian ? qFromBigEndian<T>(bytes.constData()) : qFromLittleEndian<T>(bytes.constData());
    }

    qint64 readInteger(qint8 head, bool isSigned)
    {
        // Outside the reserved range the head is the number itself: byte 0xC8 is 200 unsigned and
        // -56 signed. Larger numbers follow a tag: 0x81 0xE8 0x03 is 1000 in little-endian order.
        if (head < FirstTag || head > LastTag)
            return isSigned ? head : static_cast<quint8>(head);
        if (head == TagInteger2)
            return isSigned ? qint64(readFixed<qint16>()) : qint64(readFixed<quint16>());
        if (head == TagInteger4)
            return isSigned ? qint64(readFixed<qint32>()) : qint64(readFixed<quint32>());
        fail(u"an integer was expected"_s);
    }
    qint64 readInteger(bool isSigned) { return readInteger(readHead(), isSigned); }

    float readFloat(qint8 head)
    {
        // A float either follows its tag as four bytes or is stored as an integer, so a component
        // of 1 may take the single byte 0x01.
        if (head == TagFloat) {
            const quint32 bits = readFixed<quint32>();
            float value;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        return static_cast<float>(readInteger(head, true));
    }

    void readHeader()
    {
        const QByteArray start = readBytes(2);
        // Both signatures are 11 characters long, so one length check serves for either byte
        // order.
        if (start.at(0) != StreamerVersion || start.at(1) != qsizetype(std::strlen(LittleEndianSignature)))
            fail(u"not a non-keyed archive"_s);
        const QByteArray signature = readBytes(start.at(1));
        if (signature == LittleEndianSignature)
            m_bigEndian = false;
        else if (signature == BigEndianSignature)
            m_bigEndian = true;
        else
            fail(u"not a non-keyed archive"_s);
        // The value is not used, but it must be read to move the offset to the first type string.
        // It may take several bytes, so the byte order has to be known by now.
        readInteger(false); // the writer's system version
    }

    // A string that later parts of the stream may refer back to; nil is refused, as no
    // string this reader needs may be missing.
    QByteArray readSharedString()
    {
        const qint8 head = readHead();
        if (head == TagNil)
            fail(u"a required string is missing"_s);
        if (head != TagNew) {
            // The table is in order of first appearance, so new strings must be appended even when
            // the caller only compares them; skipping one would shift every later reference.
            const qint64 index = readInteger(head, true) - FirstReference;
            if (index < 0 || index >= m_sharedStrings.size())
                fail(u"a string reference points nowhere"_s);
            return m_sharedStrings.at(index);
        }
        const qint8 lengthHead = readHead();
        if (lengthHead == TagNil)
            fail(u"a required string is missing"_s);
        QByteArray text = readBytes(readInteger(lengthHead, false));
        m_sharedStrings.append(text);
        return text;
    }

    // The colour object's class and its superclasses, root last: exactly NSColor on
    // NSObject. Any other class is refused before anything of it is read.
    void readClassChain()
    {
        static const QByteArray expected[] = {"NSColor", "NSObject"};
        for (const QByteArray &name : expected) {
            if (readHead() != TagNew)
                fail(u"the object's class is not %1"_s.arg(QString::fromLatin1(name)));
            const QByteArray className = readSharedString();
            // The name comes from the data, so the message takes at most 64 bytes of it,
            // percent-encoded.
            if (className != name)
                fail(u"the archive holds an object of class %1, not a colour"_s.arg(
                    QString::fromLatin1(className.left(64).toPercentEncoding())));
            const qint64 version = readInteger(true);
            if (name == "NSColor" && version != 0)
                fail(u"colour objects of version %1 are not read"_s.arg(version));
        }
        if (readHead() != TagNil)
            fail(u"the colour's class chain does not end at its root class"_s);
    }

    TypedStreamColour readColourContents()
    {
        if (readSharedString() != "c")
            fail(u"the colour does not begin with its kind"_s);
        const qint8 kind = readHead(); // a char is stored as its byte
        qsizetype componentCount = 0;
        TypedStreamColour colour;
        switch (kind) {
        // The counts include alpha. Only kinds 1 to 5 get past this switch, which makes the cast
        // to Kind below valid.
        case 1:
        case 2: componentCount = 4; break;
        case 3:
        case 4: componentCount = 2; break;
        case 5: componentCount = 5; break;
        default: fail(u"colours of kind %1 are not read"_s.arg(int(kind)));
        }
        colour.kind = static_cast<TypedStreamColour::Kind>(kind);
        for (qint8 head = readHead(); head != TagEndOfObject; head = readHead()) {
            // The head just read is the first byte of the next type string unless it ended the
            // object, so it is put back for readSharedString() to read again.
            m_offset -= 1;
            const QByteArray types = readSharedString();
            // Each 'f' announces one float, so four components may come as one "ffff" or as
            // several shorter groups. Another type letter would need a different reader for its
            // value, so it is refused.
            if (types.isEmpty() || types.count('f') != types.size())
                fail(u"the colour holds values other than its components"_s);
            for (qsizetype i = 0; i < types.size(); ++i) {
                // Checked before each append, so a long type string cannot grow the list past what
                // the kind allows.
                if (colour.components.size() == componentCount)
                    fail(u"the colour holds more components than its kind has"_s);
                colour.components.append(readFloat(readHead()));
            }
        }
        if (colour.components.size() != componentCount)
            fail(u"the colour holds fewer components than its kind has"_s);
        return colour;
    }

    const QByteArray &m_data;
    qsizetype m_offset = 0;
    bool m_bigEndian = false;
    QList<QByteArray> m_sharedStrings;
};

} // namespace

TypedStreamColourResult TypedStream::readColour(const QByteArray &data)
{
    if (data.size() > MaximumColourArchiveSize)
        return {std::nullopt, u"%1 bytes are too many for a colour object"_s.arg(data.size())};
    try {
        Reader reader(data);
        return {reader.readColourArchive(), {}};
    } catch (const Failure &failure) {
        return {std::nullopt, failure.reason};
    }
}
