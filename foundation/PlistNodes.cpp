#include "foundation/PlistNodes.h"

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds from the Unix epoch to 2001-01-01T00:00:00Z, the property-list epoch.
constexpr qint64 plistEpochMs = 978307200000;

PlistNodes::NodePtr own(plist_t node) { return PlistNodes::NodePtr(node); }

QString depthError(int maxDepth)
{
    return u"nested deeper than %1 levels (or contains itself)"_s.arg(maxDepth);
}

plist_t dateNode(const QDateTime &date, PlistNodes::DateForm form, QString *error)
{
    if (!date.isValid()) {
        *error = u"an invalid date cannot be written"_s;
        return nullptr;
    }
    const qint64 ms = date.toMSecsSinceEpoch() - plistEpochMs;
    // Whole seconds rounded down, then a non-negative remainder.
    const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    const qint64 remainderMs = ms - seconds * 1000;
    if (seconds < std::numeric_limits<qint32>::min() || seconds > std::numeric_limits<qint32>::max()) {
        *error = u"the date %1 is outside the range a property list holds"_s.arg(date.toString(Qt::ISODate));
        return nullptr;
    }
    const auto usec = form == PlistNodes::DateForm::Exact ? static_cast<int32_t>(remainderMs * 1000) : 0;
    return plist_new_date(static_cast<int32_t>(seconds), usec);
}

// XML 1.0 carries tab and line feed among the C0 controls, and neither U+FFFE nor
// U+FFFF. A carriage return it carries only as a character reference: XML readers turn
// a raw one (which is what libplist writes) into a line feed.
bool fitsXml(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x20 || u == 0x9 || u == 0xA) && u != 0xFFFE && u != 0xFFFF;
}

struct Build {
    PlistNodes::DateForm dates;
    const PlistReadLimits &limits;
    QString *error;
    bool xmlUnfit = false;

    // UTF-8 text for libplist, which ends text at the first NUL.
    std::optional<QByteArray> text(const QString &string)
    {
        if (string.contains(QChar(0))) {
            *error = u"text holding the character U+0000 cannot be written"_s;
            return std::nullopt;
        }
        if (!xmlUnfit && !std::all_of(string.cbegin(), string.cend(), fitsXml))
            xmlUnfit = true;
        return string.toUtf8();
    }

    plist_t node(const PlistValue &value, int depth)
    {
        switch (value.type()) {
        case PlistValue::Type::Null:
            *error = u"a null value cannot be written at the top or inside an array"_s;
            return nullptr;
        case PlistValue::Type::String: {
            const std::optional<QByteArray> utf8 = text(value.toString());
            return utf8 ? plist_new_string(utf8->constData()) : nullptr;
        }
        case PlistValue::Type::Integer:
            // libplist keeps integers as 64 unsigned bits and writes those below 2^63 as
            // signed, so negative values pass through the cast unchanged.
            return plist_new_uint(static_cast<uint64_t>(value.toInteger()));
        case PlistValue::Type::Real:
            return plist_new_real(value.toReal());
        case PlistValue::Type::Boolean:
            return plist_new_bool(value.toBool() ? 1 : 0);
        case PlistValue::Type::Data: {
            const QByteArray bytes = value.toData();
            return plist_new_data(bytes.constData(), static_cast<uint64_t>(bytes.size()));
        }
        case PlistValue::Type::Date:
            return dateNode(value.toDate(), dates, error);
        case PlistValue::Type::Uid:
            return plist_new_uid(value.toUid().value);
        case PlistValue::Type::Array: {
            if (depth + 1 > limits.maxDepth) {
                *error = depthError(limits.maxDepth);
                return nullptr;
            }
            PlistNodes::NodePtr array = own(plist_new_array());
            const QList<PlistValue> elements = value.toArray().values();
            for (const PlistValue &element : elements) {
                plist_t child = node(element, depth + 1);
                if (!child)
                    return nullptr;
                plist_array_append_item(array.get(), child);
            }
            return array.release();
        }
        case PlistValue::Type::Dictionary: {
            if (depth + 1 > limits.maxDepth) {
                *error = depthError(limits.maxDepth);
                return nullptr;
            }
            PlistNodes::NodePtr dict = own(plist_new_dict());
            const QMap<QString, PlistValue> entries = value.toDict().entries();
            for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
                if (it.value().isNull())
                    continue; // absent and null read the same
                const std::optional<QByteArray> key = text(it.key());
                if (!key)
                    return nullptr;
                plist_t child = node(it.value(), depth + 1);
                if (!child)
                    return nullptr;
                plist_dict_set_item(dict.get(), key->constData(), child);
            }
            return dict.release();
        }
        }
        *error = u"unknown value type"_s;
        return nullptr;
    }
};

// The values `value` holds, itself included, as the readers count them (keys aside and
// null entries of dictionaries, which are not written, too), counted up to `cap`. Below
// `maxDepth` levels nothing more is counted: building the tree refuses such nesting,
// and a value that holds itself ends there.
qint64 countValues(const PlistValue &value, int depth, int maxDepth, qint64 cap)
{
    qint64 count = 1;
    if (depth >= maxDepth)
        return count;
    const auto add = [&](const PlistValue &child) {
        if (count <= cap && !child.isNull())
            count += countValues(child, depth + 1, maxDepth, cap - count);
    };
    if (value.type() == PlistValue::Type::Array) {
        for (const PlistValue &element : value.toArray().values())
            add(element);
    } else if (value.type() == PlistValue::Type::Dictionary) {
        for (const PlistValue &entry : value.toDict().entries())
            add(entry);
    }
    return count;
}

class TreeReader
{
public:
    TreeReader(const PlistReadLimits &limits, bool uidDictionaries)
        : m_limits(limits), m_uidDictionaries(uidDictionaries)
    {
    }

    PlistReadResult read(plist_t node)
    {
        PlistReadResult result;
        result.value = value(node, 0);
        result.error = m_error;
        if (!result.ok())
            result.value = {};
        return result;
    }

private:
    bool fail(const QString &reason)
    {
        if (m_error.isEmpty())
            m_error = reason;
        return false;
    }

    bool enterContainer(int depth)
    {
        if (depth + 1 > m_limits.maxDepth)
            return fail(u"property list is nested deeper than %1 levels"_s.arg(m_limits.maxDepth));
        return true;
    }

    PlistValue value(plist_t node, int depth)
    {
        if (++m_objects > m_limits.maxObjects) {
            fail(u"property list holds more than %1 objects"_s.arg(m_limits.maxObjects));
            return {};
        }
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t flag = 0;
            plist_get_bool_val(node, &flag);
            return flag != 0;
        }
        case PLIST_UINT:
            return integer(node);
        case PLIST_REAL: {
            double number = 0;
            plist_get_real_val(node, &number);
            return number;
        }
        case PLIST_STRING:
        case PLIST_KEY: {
            uint64_t length = 0;
            const char *text = plist_get_string_ptr(node, &length);
            // The checks before parsing refuse such text; a library that ever lets it
            // through must not have it cut short here.
            if (length > 0 && std::memchr(text, 0, static_cast<size_t>(length))) {
                fail(u"property list holds text with the character U+0000"_s);
                return {};
            }
            return QString::fromUtf8(text, static_cast<qsizetype>(length));
        }
        case PLIST_DATA: {
            uint64_t length = 0;
            const char *bytes = plist_get_data_ptr(node, &length);
            return QByteArray(bytes, static_cast<qsizetype>(length));
        }
        case PLIST_DATE:
            return date(node);
        case PLIST_UID: {
            uint64_t uid = 0;
            plist_get_uid_val(node, &uid);
            return PlistUid{uid};
        }
        case PLIST_ARRAY: {
            if (!enterContainer(depth))
                return {};
            PlistArray array;
            PlistNodes::forEachElement(node, [&](plist_t item) {
                array.append(value(item, depth + 1));
                return m_error.isEmpty();
            });
            return array;
        }
        case PLIST_DICT:
            return dictionary(node, depth);
        default:
            fail(u"property list holds a value of unknown type"_s);
            return {};
        }
    }

    PlistValue dictionary(plist_t node, int depth)
    {
        if (!enterContainer(depth))
            return {};
        PlistDict dict;
        PlistNodes::forEachEntry(node, [&](const char *key, plist_t item) {
            dict.insert(QString::fromUtf8(key), value(item, depth + 1));
            return m_error.isEmpty();
        });
        if (m_uidDictionaries && dict.size() == 1 && dict.value(u"CF$UID"_s).type() == PlistValue::Type::Integer)
            return PlistUid{static_cast<quint64>(dict.integer(u"CF$UID"_s))};
        return dict;
    }

    static PlistValue integer(plist_t node)
    {
        uint64_t bits = 0;
        plist_get_uint_val(node, &bits);
        const auto number = static_cast<qint64>(bits);
        if (number >= 0)
            return number;
        // The bits of a negative number, or an unsigned value above INT64_MAX: libplist
        // tells them apart only by the width it keeps, which a fresh node of the same
        // bits (always signed) reveals when compared.
        const PlistNodes::NodePtr probe = own(plist_new_uint(bits));
        if (plist_compare_node_value(node, probe.get()))
            return number;
        return std::numeric_limits<qint64>::max();
    }

    static PlistValue date(plist_t node)
    {
        int32_t seconds = 0;
        int32_t usec = 0;
        plist_get_date_val(node, &seconds, &usec);
        // libplist splits a time before the epoch into its truncated seconds and the
        // size of the fraction, so -4.75 s arrives as (-4, 750000).
        const qint64 totalUsec = seconds < 0 ? qint64(seconds) * 1000000 - std::abs(usec)
                                             : qint64(seconds) * 1000000 + usec;
        const auto ms = static_cast<qint64>(std::llround(static_cast<double>(totalUsec) / 1000.0));
        return QDateTime::fromMSecsSinceEpoch(ms + plistEpochMs, Qt::UTC);
    }

    const PlistReadLimits &m_limits;
    const bool m_uidDictionaries;
    qint64 m_objects = 0;
    QString m_error;
};

} // namespace

void PlistNodes::NodeDeleter::operator()(void *node) const { plist_free(static_cast<plist_t>(node)); }

// The iterators follow the sibling links: indexing is linear per element on trees from
// the binary parser.
void PlistNodes::forEachElement(void *array, const std::function<bool(void *item)> &visit)
{
    plist_array_iter it = nullptr;
    plist_array_new_iter(static_cast<plist_t>(array), &it);
    while (it) {
        plist_t item = nullptr;
        plist_array_next_item(static_cast<plist_t>(array), it, &item);
        if (!item || !visit(item))
            break;
    }
    std::free(it);
}

void PlistNodes::forEachEntry(void *dictionary, const std::function<bool(const char *key, void *item)> &visit)
{
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(static_cast<plist_t>(dictionary), &it);
    while (it) {
        char *key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(static_cast<plist_t>(dictionary), it, &key, &item);
        const bool more = item && visit(key, item);
        std::free(key);
        if (!more)
            break;
    }
    std::free(it);
}

PlistNodes::NodePtr PlistNodes::fromValue(const PlistValue &value, DateForm dates, const PlistReadLimits &limits,
                                          QString *error, bool *xmlUnfit)
{
    QString reason;
    // Counted first: libplist takes long over a huge list before it would be refused.
    if (countValues(value, 0, limits.maxDepth, limits.maxObjects) > limits.maxObjects) {
        if (error)
            *error = u"holds more than %1 values, more than a property list may hold to be read back"_s.arg(
                limits.maxObjects);
        return nullptr;
    }
    Build build{dates, limits, &reason};
    NodePtr node = own(build.node(value, 0));
    if (!node && error)
        *error = reason;
    if (xmlUnfit)
        *xmlUnfit = build.xmlUnfit;
    return node;
}

PlistReadResult PlistNodes::toValue(void *node, const PlistReadLimits &limits, bool uidDictionaries)
{
    return TreeReader(limits, uidDictionaries).read(static_cast<plist_t>(node));
}
