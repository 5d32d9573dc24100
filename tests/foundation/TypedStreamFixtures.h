#pragma once

#include <QByteArray>
#include <QtEndian>

#include <cstring>
#include <initializer_list>

// Colour objects in the non-keyed archive form, written byte by byte from the format's
// public description: a header (streamer version 4, signature, system version), a
// typed group "@" holding the object, the class chain NSColor → NSObject → nil, a group
// "c" with the kind, the components as groups of "f", and the end-of-object tag.
namespace TypedStreamFixtures {

enum class Order { Little, Big };

inline QByteArray header(Order order)
{
    return order == Order::Little ? QByteArray("\x04\x0bstreamtyped\x81\xe8\x03", 16)
                                  : QByteArray("\x04\x0btypedstream\x81\x03\xe8", 16);
}

inline QByteArray newString(const QByteArray &text)
{
    return QByteArray("\x84", 1) + char(text.size()) + text;
}

inline QByteArray classChain(const QByteArray &name = "NSColor")
{
    return QByteArray("\x84", 1) + newString(name) + '\0' + QByteArray("\x84", 1) + newString("NSObject") + '\0' +
           QByteArray("\x85", 1);
}

inline QByteArray floatValue(float value, Order order)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray bytes(4, '\0');
    if (order == Order::Little)
        qToLittleEndian(bits, bytes.data());
    else
        qToBigEndian(bits, bytes.data());
    return QByteArray("\x83", 1) + bytes;
}

inline QByteArray colourObject(char kind, const QByteArray &componentGroups, Order order = Order::Little,
                        const QByteArray &className = "NSColor")
{
    return header(order) + newString("@") + QByteArray("\x84", 1) + classChain(className) + newString("c") + kind +
           componentGroups + QByteArray("\x86", 1);
}

inline QByteArray floats(std::initializer_list<float> values, Order order = Order::Little)
{
    QByteArray group = newString(QByteArray(qsizetype(values.size()), 'f'));
    for (float value : values)
        group += floatValue(value, order);
    return group;
}

} // namespace TypedStreamFixtures
