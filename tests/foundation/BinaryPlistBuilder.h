/*
 * Joins hand-encoded objects into one binary property list, noting where each lands and writing
 * the offset table and trailer behind them. Callers append encoded objects to the list, where an
 * object's position is the number that references use, and then call build(). The reference width
 * must be set before array() or dict() is called, as they encode with it at once; the other
 * settings are read in build().
 */
#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

// Assembles bplist00 documents from hand-made object encodings, so that tests can
// build lists no writer would: cycles, references out of range, broken trailers.
struct BinaryPlistBuilder {
    QList<QByteArray> objects;
    quint64 top = 0;
    int refSize = 1;
    int offsetSize = 4;
    std::optional<quint64> declaredObjects; // in place of objects.size()
    std::optional<quint64> tableOffset;     // in place of the real one
    std::optional<quint64> firstOffset;     // in place of the first object's offset

    // Keeps the low `size` bytes, highest first: 0x1234 gives 12 34 in two bytes and just 34 in
    // one.
    static QByteArray bigEndian(quint64 value, int size)
    {
        QByteArray bytes;
        for (int i = size - 1; i >= 0; --i)
            bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
        return bytes;
    }

    // A marker with a count, using the extended length form from 15 on.
    static QByteArray marker(int type, quint64 count)
    {
        QByteArray bytes;
        // The low four bits hold the count, and 15 there means that an integer object with the
        // real count follows. An array of 3 starts A3; one of 20 starts AF 13 and then eight bytes
        // ending in 14.
        if (count < 15) {
            bytes.append(static_cast<char>((type << 4) | static_cast<int>(count)));
        } else {
            bytes.append(static_cast<char>((type << 4) | 0x0F));
            bytes.append(static_cast<char>(0x13));
            bytes.append(bigEndian(count, 8));
        }
        return bytes;
    }

    // References are not checked against the list, so array({0}) stored as object 0 contains
    // itself.
    QByteArray array(const QList<quint64> &refs) const
    {
        QByteArray bytes = marker(0xA, static_cast<quint64>(refs.size()));
        for (quint64 ref : refs)
            bytes.append(bigEndian(ref, refSize));
        return bytes;
    }

    // All keys come before all values, and the count is taken from the keys alone.
    QByteArray dict(const QList<quint64> &keys, const QList<quint64> &values) const
    {
        QByteArray bytes = marker(0xD, static_cast<quint64>(keys.size()));
        for (quint64 ref : keys)
            bytes.append(bigEndian(ref, refSize));
        for (quint64 ref : values)
            bytes.append(bigEndian(ref, refSize));
        return bytes;
    }

    static QByteArray ascii(const QByteArray &text) { return marker(0x5, static_cast<quint64>(text.size())) + text; }

    static QByteArray integer(quint64 value)
    {
        return QByteArray(1, static_cast<char>(0x13)) + bigEndian(value, 8);
    }

    QByteArray build() const
    {
        QByteArray bytes("bplist00");
        QList<quint64> offsets;
        for (const QByteArray &object : objects) {
            offsets.append(static_cast<quint64>(bytes.size()));
            bytes.append(object);
        }
        // Changes the table entry only; the object's bytes stay where they are.
        if (firstOffset && !offsets.isEmpty())
            offsets[0] = *firstOffset;
        const auto table = static_cast<quint64>(bytes.size());
        for (quint64 offset : offsets)
            bytes.append(bigEndian(offset, offsetSize));
        // The trailer is always 32 bytes: 6 of padding, 2 widths and three 8-byte numbers.
        bytes.append(QByteArray(6, '\0'));
        bytes.append(static_cast<char>(offsetSize));
        bytes.append(static_cast<char>(refSize));
        bytes.append(bigEndian(declaredObjects.value_or(static_cast<quint64>(objects.size())), 8));
        bytes.append(bigEndian(top, 8));
        bytes.append(bigEndian(tableOffset.value_or(table), 8));
        return bytes;
    }
};
