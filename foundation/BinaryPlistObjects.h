#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The objects of one binary property list (bplist00), read where they lie in the bytes:
// the trailer and offset table are checked when it is made, each object's marker,
// length and extent when it is read. Every read is bounds-checked; a failure records the
// first reason, and reads after it give nothing.
class BinaryPlistObjects
{
public:
    // One object's marker and extent. Text and data count their bytes (UTF-16 text its
    // characters), arrays their elements and dictionaries their entries.
    struct Object {
        qint64 index = 0;
        int marker = 0; // the high nibble: 0x0 boolean, 0x1 integer, 0x2 real, 0x3 date,
                        // 0x4 data, 0x5 ASCII text, 0x6 UTF-16 text, 0x8 UID, 0xA array,
                        // 0xC set, 0xD dictionary
        qint64 count = 0;
        qint64 payloadStart = 0; // first byte after the marker and length
        qint64 payloadBytes = 0; // bytes of the payload (references for containers)
        bool container() const { return marker == 0xA || marker == 0xC || marker == 0xD; }
        qint64 references() const { return marker == 0xD ? count * 2 : (container() ? count : 0); }
    };

    // `bytes` must outlive the reader. A document declaring more than `maxObjects`
    // objects is refused.
    BinaryPlistObjects(const QByteArray &bytes, qint64 maxObjects);

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    // False with the reason kept, for a caller's own checks.
    bool fail(const QString &reason);

    qint64 objectCount() const { return m_objectCount; }
    qint64 topIndex() const { return m_top; }

    std::optional<Object> object(qint64 index);
    // The index of the object that reference `n` (below references()) of a container
    // names: for a dictionary its keys come first, then its values. None, and a failure,
    // when it lies beyond the objects.
    std::optional<qint64> reference(const Object &container, qint64 n);

    // Values of scalar objects, read as the property-list library reads them; none for
    // an object of another kind.
    std::optional<QString> text(const Object &object) const;
    std::optional<qint64> integer(const Object &object) const;
    std::optional<double> real(const Object &object) const;
    std::optional<bool> boolean(const Object &object) const;
    std::optional<QByteArray> data(const Object &object) const;
    std::optional<quint64> uid(const Object &object) const;
    // True when the object is ASCII text equal to `latin1`, which compares the bytes in
    // place.
    bool isText(const Object &object, QLatin1StringView latin1) const;

    // A big-endian unsigned number of `size` bytes (1 to 8) at `at`, which the caller
    // has checked lies inside the document.
    quint64 number(qint64 at, qint64 size) const;

private:
    bool readTrailer(qint64 maxObjects);
    std::optional<qint64> readExtendedLength(qint64 &at);
    bool holdsNul(const Object &object) const;
    std::optional<Object> unsupported(qint64 index, int byte);

    const QByteArray &m_bytes;
    qint64 m_offsetSize = 0;
    qint64 m_refSize = 0;
    qint64 m_objectCount = 0;
    qint64 m_top = 0;
    qint64 m_table = 0;
    QString m_error;
};
