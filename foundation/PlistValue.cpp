/*
 * Holds the shared containers and the loose conversions behind property-list values. An array or
 * dictionary is a handle on one heap-allocated Qt container, so edits go through the pointer and
 * show in the other copies of that handle, while deepCopy() walks the tree and builds new
 * containers. A value is a variant whose active alternative gives its type; the typed readers
 * switch on that type and fall back to an empty or zero result instead of failing. The
 * dictionary's typed readers look up a key and hand the value to those same conversions, and text
 * becomes a number through integerFromText() and realFromText().
 */
#include "foundation/PlistValue.h"

#include <cmath>
#include <limits>

namespace {

// Skips leading white space and returns the index of the first other character.
qsizetype skipSpace(const QString &text)
{
    qsizetype i = 0;
    // Text that is empty or all white space gives text.size(), so callers must check the index
    // before reading a character.
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return i;
}

// Saturates instead of casting blindly, because converting a double outside the qint64 range is
// undefined behaviour. NaN becomes 0, and -2.9 becomes -2.
qint64 truncateToInteger(double number)
{
    if (std::isnan(number))
        return 0;
    // The literal rounds to 2^63 as a double, one more than the largest qint64, so the comparison
    // must include equality.
    if (number >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (number <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(number);
}

} // namespace

// Reads an optional sign and the digits after it, stops at the first other character and clamps to
// the qint64 range. "-7abc" gives -7; text with no digits leaves the magnitude at 0.
qint64 integerFromText(const QString &text)
{
    qsizetype i = skipSpace(text);
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    quint64 magnitude = 0;
    bool overflow = false;
    // isDigit() also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // number; the bound of 128 keeps ASCII digits only.
    for (; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i) {
        const auto digit = static_cast<quint64>(text.at(i).unicode() - u'0');
        // Tests before multiplying, as unsigned arithmetic would wrap silently. Once set, the flag
        // stays set and decides the result, whatever the later digits do to the magnitude.
        if (magnitude > (std::numeric_limits<quint64>::max() - digit) / 10)
            overflow = true;
        else
            magnitude = magnitude * 10 + digit;
    }
    constexpr quint64 maxPositive = static_cast<quint64>(std::numeric_limits<qint64>::max());
    if (negative) {
        if (overflow || magnitude > maxPositive + 1)
            return std::numeric_limits<qint64>::min();
        // A magnitude of 2^63 is valid only as the minimum; it has no positive qint64 to negate,
        // so it is returned directly.
        return magnitude == maxPositive + 1 ? std::numeric_limits<qint64>::min() : -static_cast<qint64>(magnitude);
    }
    if (overflow || magnitude > maxPositive)
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(magnitude);
}

double realFromText(const QString &text)
{
    // The longest leading part that reads as a decimal number: sign, digits, one
    // point, digits, and an exponent only when digits follow it.
    const qsizetype start = skipSpace(text);
    qsizetype i = start;
    auto isAsciiDigit = [&](qsizetype at) {
        return at < text.size() && text.at(at).unicode() >= u'0' && text.at(at).unicode() <= u'9';
    };
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        ++i;
    bool digits = false;
    while (isAsciiDigit(i)) {
        ++i;
        digits = true;
    }
    if (i < text.size() && text.at(i) == u'.') {
        ++i;
        while (isAsciiDigit(i)) {
            ++i;
            digits = true;
        }
    }
    // A lone sign or point ends here, while ".5" goes on because digits on either side of the
    // point count.
    if (!digits)
        return 0.0;
    if (i < text.size() && (text.at(i) == u'e' || text.at(i) == u'E')) {
        // Scans ahead with a separate index, so an incomplete exponent is left out: "1.5e+x" keeps
        // i just after "1.5" and reads as 1.5.
        qsizetype e = i + 1;
        if (e < text.size() && (text.at(e) == u'-' || text.at(e) == u'+'))
            ++e;
        if (isAsciiDigit(e)) {
            while (isAsciiDigit(e))
                ++e;
            i = e;
        }
    }
    bool ok = false;
    const double number = QStringView(text).mid(start, i - start).toDouble(&ok);
    return ok ? number : 0.0;
}

// ---- PlistArray ------------------------------------------------------------

PlistArray::PlistArray() : m_d(std::make_shared<QList<PlistValue>>()) {}

qsizetype PlistArray::size() const { return m_d->size(); }
bool PlistArray::isEmpty() const { return m_d->isEmpty(); }

PlistValue PlistArray::at(qsizetype index) const
{
    if (index < 0 || index >= m_d->size())
        return {};
    return m_d->at(index);
}

// Qt's copy-on-write keeps this cheap, and later changes to the shared list do not alter the
// returned one.
QList<PlistValue> PlistArray::values() const { return *m_d; }

void PlistArray::append(const PlistValue &value) { m_d->append(value); }

void PlistArray::insert(qsizetype index, const PlistValue &value)
{
    // The index is clamped, not rejected: in a list of four, -3 inserts at the front and 10
    // appends.
    m_d->insert(qBound<qsizetype>(0, index, m_d->size()), value);
}

void PlistArray::replace(qsizetype index, const PlistValue &value)
{
    // An index out of range leaves the list unchanged, unlike in insert().
    if (index >= 0 && index < m_d->size())
        (*m_d)[index] = value;
}

void PlistArray::removeAt(qsizetype index)
{
    if (index >= 0 && index < m_d->size())
        m_d->removeAt(index);
}

void PlistArray::clear() { m_d->clear(); }

PlistArray PlistArray::deepCopy() const
{
    PlistArray copy;
    copy.m_d->reserve(m_d->size());
    // The pointer's constness does not reach the list, so without as_const the loop would use the
    // mutable iterators and could detach a list that shares its data with a snapshot.
    for (const PlistValue &value : std::as_const(*m_d))
        copy.m_d->append(value.deepCopy());
    return copy;
}

bool operator==(const PlistArray &a, const PlistArray &b)
{
    // Handles on the same list are equal without comparing elements; otherwise the elements are
    // compared in order by PlistValue's operator==.
    return a.m_d == b.m_d || *a.m_d == *b.m_d;
}

// ---- PlistDict -------------------------------------------------------------

PlistDict::PlistDict() : m_d(std::make_shared<QMap<QString, PlistValue>>()) {}

qsizetype PlistDict::size() const { return m_d->size(); }
bool PlistDict::isEmpty() const { return m_d->isEmpty(); }
bool PlistDict::contains(const QString &key) const { return m_d->contains(key); }
// A missing key and a stored null both give null here; contains() tells them apart.
PlistValue PlistDict::value(const QString &key) const { return m_d->value(key); }
QStringList PlistDict::keys() const { return m_d->keys(); }
QMap<QString, PlistValue> PlistDict::entries() const { return *m_d; }

void PlistDict::insert(const QString &key, const PlistValue &value) { m_d->insert(key, value); }
void PlistDict::remove(const QString &key) { m_d->remove(key); }
void PlistDict::clear() { m_d->clear(); }

QString PlistDict::string(const QString &key) const { return value(key).toString(); }
qint64 PlistDict::integer(const QString &key) const { return value(key).toInteger(); }
double PlistDict::real(const QString &key) const { return value(key).toReal(); }
bool PlistDict::boolean(const QString &key) const { return value(key).toBool(); }
QByteArray PlistDict::data(const QString &key) const { return value(key).toData(); }
PlistArray PlistDict::array(const QString &key) const { return value(key).toArray(); }
// With the key missing or of another type this is a new dictionary not attached to the parent, so
// entries added to it must be stored back with insert().
PlistDict PlistDict::dict(const QString &key) const { return value(key).toDict(); }

PlistDict PlistDict::deepCopy() const
{
    PlistDict copy;
    for (auto it = m_d->cbegin(); it != m_d->cend(); ++it)
        copy.m_d->insert(it.key(), it.value().deepCopy());
    return copy;
}

bool operator==(const PlistDict &a, const PlistDict &b)
{
    return a.m_d == b.m_d || *a.m_d == *b.m_d;
}

// ---- PlistValue ------------------------------------------------------------

bool PlistValue::isNumber() const
{
    // Booleans count as numbers, which lets true equal 1 in operator==.
    const Type t = type();
    return t == Type::Integer || t == Type::Real || t == Type::Boolean;
}

QString PlistValue::toString() const
{
    switch (type()) {
    case Type::String:
        return std::get<QString>(m_v);
    case Type::Integer:
        return QString::number(std::get<qint64>(m_v));
    case Type::Real:
        // Seventeen significant digits are enough to recover any finite double exactly, at the
        // price of longer text: 0.1 becomes "0.10000000000000001".
        return QString::number(std::get<double>(m_v), 'g', 17);
    case Type::Boolean:
        return std::get<bool>(m_v) ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return {};
    }
}

qint64 PlistValue::toInteger() const
{
    switch (type()) {
    case Type::Integer:
        return std::get<qint64>(m_v);
    case Type::Real:
        return truncateToInteger(std::get<double>(m_v));
    case Type::Boolean:
        return std::get<bool>(m_v) ? 1 : 0;
    case Type::String:
        return integerFromText(std::get<QString>(m_v));
    default:
        return 0;
    }
}

double PlistValue::toReal() const
{
    switch (type()) {
    case Type::Integer:
        // Integers beyond 2^53 in size may be rounded to the nearest double.
        return static_cast<double>(std::get<qint64>(m_v));
    case Type::Real:
        return std::get<double>(m_v);
    case Type::Boolean:
        return std::get<bool>(m_v) ? 1.0 : 0.0;
    case Type::String:
        return realFromText(std::get<QString>(m_v));
    default:
        return 0.0;
    }
}

bool PlistValue::toBool() const
{
    switch (type()) {
    case Type::Boolean:
        return std::get<bool>(m_v);
    case Type::Integer:
        return std::get<qint64>(m_v) != 0;
    case Type::Real:
        return std::get<double>(m_v) != 0.0;
    case Type::String: {
        // True on a leading Y, y, T or t, or a leading non-zero digit after any
        // sign and zeros.
        const QString &text = std::get<QString>(m_v);
        qsizetype i = skipSpace(text);
        if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
            ++i;
        // Skipping zeros lets "-007" reach the 7 and read as true, while "000" runs off the end
        // and reads as false.
        while (i < text.size() && text.at(i) == u'0')
            ++i;
        if (i >= text.size())
            return false;
        const QChar c = text.at(i);
        return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
    }
    default:
        return false;
    }
}

QByteArray PlistValue::toData() const
{
    // The type is checked first because std::get throws when another alternative is active.
    return type() == Type::Data ? std::get<QByteArray>(m_v) : QByteArray();
}

QDateTime PlistValue::toDate() const
{
    return type() == Type::Date ? std::get<QDateTime>(m_v) : QDateTime();
}

PlistUid PlistValue::toUid() const { return type() == Type::Uid ? std::get<PlistUid>(m_v) : PlistUid{}; }

PlistArray PlistValue::toArray() const
{
    return type() == Type::Array ? std::get<PlistArray>(m_v) : PlistArray();
}

PlistDict PlistValue::toDict() const
{
    return type() == Type::Dictionary ? std::get<PlistDict>(m_v) : PlistDict();
}

PlistValue PlistValue::deepCopy() const
{
    switch (type()) {
    case Type::Array:
        return std::get<PlistArray>(m_v).deepCopy();
    case Type::Dictionary:
        return std::get<PlistDict>(m_v).deepCopy();
    default:
        // The other types have no shared mutable state: Qt's own types copy on write, so a plain
        // copy is already independent.
        return *this;
    }
}

bool operator==(const PlistValue &a, const PlistValue &b)
{
    if (a.isNumber() && b.isNumber()) {
        // One real operand makes the comparison a double one, so 1 equals 1.0; two integers or
        // booleans compare exactly as 64-bit integers.
        if (a.type() == PlistValue::Type::Real || b.type() == PlistValue::Type::Real)
            return a.toReal() == b.toReal();
        return a.toInteger() == b.toInteger();
    }
    // Variants with different types are unequal, so the text "1" does not equal the number 1, and
    // two nulls are equal.
    return a.m_v == b.m_v;
}
