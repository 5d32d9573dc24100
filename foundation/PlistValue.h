#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <concepts>
#include <memory>
#include <variant>

class PlistValue;

// A reference to a shared list of values. Copying a PlistArray copies the
// reference: every copy sees the same elements, and a change through one copy is
// seen through all of them. deepCopy() makes an independent list.
class PlistArray
{
public:
    PlistArray();

    qsizetype size() const;
    bool isEmpty() const;
    // The element at `index`, or a null value when `index` is out of range.
    PlistValue at(qsizetype index) const;
    // A shallow snapshot of the elements: arrays and dictionaries inside stay shared.
    QList<PlistValue> values() const;

    void append(const PlistValue &value);
    void insert(qsizetype index, const PlistValue &value);
    void replace(qsizetype index, const PlistValue &value);
    void removeAt(qsizetype index);
    void clear();

    PlistArray deepCopy() const;
    bool isSameObject(const PlistArray &other) const { return m_d == other.m_d; }

    friend bool operator==(const PlistArray &a, const PlistArray &b);

private:
    std::shared_ptr<QList<PlistValue>> m_d;
};

// A reference to a shared string-keyed dictionary, with the same sharing rules as
// PlistArray. Keys iterate in sorted order.
class PlistDict
{
public:
    PlistDict();

    qsizetype size() const;
    bool isEmpty() const;
    bool contains(const QString &key) const;
    // The value under `key`, or a null value when there is none.
    PlistValue value(const QString &key) const;
    QStringList keys() const;
    // A shallow snapshot of the entries.
    QMap<QString, PlistValue> entries() const;

    void insert(const QString &key, const PlistValue &value);
    void remove(const QString &key);
    void clear();

    // Typed readers: the value under `key` read as PlistValue's to...() would.
    QString string(const QString &key) const;
    qint64 integer(const QString &key) const;
    double real(const QString &key) const;
    bool boolean(const QString &key) const;
    QByteArray data(const QString &key) const;
    PlistArray array(const QString &key) const;
    PlistDict dict(const QString &key) const;

    PlistDict deepCopy() const;
    bool isSameObject(const PlistDict &other) const { return m_d == other.m_d; }

    friend bool operator==(const PlistDict &a, const PlistDict &b);

private:
    std::shared_ptr<QMap<QString, PlistValue>> m_d;
};

// A keyed archive's object reference. Only the archive readers and writers use it.
struct PlistUid
{
    quint64 value = 0;
    friend bool operator==(const PlistUid &, const PlistUid &) = default;
};

// One property-list value: string, 64-bit integer, real, boolean, data, date, array
// or dictionary (and, inside keyed archives, a UID). Default-constructed it is null,
// which stands for "nothing" (a missing key, an absent record).
//
// The readers follow the platform's number rules: integers, reals and booleans all
// read as one another (a real read as an integer truncates toward zero), and text
// reads as a number by its leading numeric part ("0.5" is 0.5, "7abc" is 7, "abc" is
// 0). Equality is by value and compares numbers by their numeric value.
class PlistValue
{
public:
    enum class Type { Null, String, Integer, Real, Boolean, Data, Date, Uid, Array, Dictionary };

    PlistValue() = default;
    PlistValue(const QString &text) : m_v(text) {}
    PlistValue(const char16_t *text) : m_v(QString::fromUtf16(text)) {}
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    PlistValue(I number) : m_v(static_cast<qint64>(number))
    {
    }
    PlistValue(double number) : m_v(number) {}
    PlistValue(float number) : m_v(static_cast<double>(number)) {}
    PlistValue(bool flag) : m_v(flag) {}
    PlistValue(const QByteArray &bytes) : m_v(bytes) {}
    PlistValue(const QDateTime &date) : m_v(date) {}
    PlistValue(PlistUid uid) : m_v(uid) {}
    PlistValue(const PlistArray &array) : m_v(array) {}
    PlistValue(const PlistDict &dict) : m_v(dict) {}
    // Text must be UTF-16 or a QString: an 8-bit literal would hide its encoding.
    PlistValue(const char *) = delete;

    Type type() const { return static_cast<Type>(m_v.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isString() const { return type() == Type::String; }
    bool isNumber() const;
    bool isArray() const { return type() == Type::Array; }
    bool isDict() const { return type() == Type::Dictionary; }

    QString toString() const;     // text; numbers as their decimal text; else empty
    qint64 toInteger() const;     // see the class comment; else 0
    double toReal() const;        // see the class comment; else 0
    bool toBool() const;          // numbers non-zero; "YES"/"true"/non-zero text; else false
    QByteArray toData() const;    // data; else empty
    QDateTime toDate() const;     // date; else invalid
    PlistUid toUid() const;       // UID; else 0
    PlistArray toArray() const;   // the shared array; else a new empty one
    PlistDict toDict() const;     // the shared dictionary; else a new empty one

    // A copy that shares nothing with this value.
    PlistValue deepCopy() const;

    friend bool operator==(const PlistValue &a, const PlistValue &b);

private:
    std::variant<std::monostate, QString, qint64, double, bool, QByteArray, QDateTime, PlistUid, PlistArray,
                 PlistDict>
        m_v;
};

// The platform's text-to-number rules, shared by every typed reader.
qint64 integerFromText(const QString &text);
double realFromText(const QString &text);
