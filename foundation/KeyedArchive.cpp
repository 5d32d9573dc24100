#include "foundation/KeyedArchive.h"

#include <plist/plist.h>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr char ArchiverName[] = "NSKeyedArchiver";
constexpr quint64 ArchiveVersion = 100000;

struct PlistDeleter
{
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistHolder = std::unique_ptr<void, PlistDeleter>;

plist_t newString(const QString &text)
{
    return plist_new_string(text.toUtf8().constData());
}

// A plain value as a property-list node, or null for values an archive here cannot hold.
plist_t newScalar(const PlistValue &value)
{
    switch (value.type()) {
    case PlistValue::Type::String: return newString(value.toString());
    case PlistValue::Type::Integer: return plist_new_uint(static_cast<uint64_t>(value.toInteger()));
    case PlistValue::Type::Real: return plist_new_real(value.toReal());
    case PlistValue::Type::Boolean: return plist_new_bool(value.toBool() ? 1 : 0);
    case PlistValue::Type::Data: {
        const QByteArray bytes = value.toData();
        return plist_new_data(bytes.constData(), static_cast<uint64_t>(bytes.size()));
    }
    default: return nullptr;
    }
}

QString stringOf(plist_t node)
{
    uint64_t length = 0;
    const char *text = plist_get_string_ptr(node, &length);
    return text ? QString::fromUtf8(text, static_cast<qsizetype>(length)) : QString();
}

struct Failure
{
    QString reason;
};

[[noreturn]] void fail(const QString &reason)
{
    throw Failure{reason};
}

class Unarchiver final
{
public:
    explicit Unarchiver(plist_t top) : m_top(top) {}

    PlistDict rootDictionary()
    {
        if (plist_get_node_type(m_top) != PLIST_DICT)
            fail(u"the property list is not a keyed archive"_s);
        plist_t archiver = plist_dict_get_item(m_top, "$archiver");
        if (!archiver || plist_get_node_type(archiver) != PLIST_STRING
            || stringOf(archiver) != QLatin1StringView(ArchiverName))
            fail(u"the property list is not a keyed archive"_s);
        plist_t version = plist_dict_get_item(m_top, "$version");
        uint64_t versionValue = 0;
        if (version && plist_get_node_type(version) == PLIST_UINT)
            plist_get_uint_val(version, &versionValue);
        if (versionValue != ArchiveVersion)
            fail(u"the keyed archive has an unknown version"_s);
        m_objects = plist_dict_get_item(m_top, "$objects");
        if (!m_objects || plist_get_node_type(m_objects) != PLIST_ARRAY)
            fail(u"the keyed archive has no objects"_s);
        plist_t top = plist_dict_get_item(m_top, "$top");
        if (!top || plist_get_node_type(top) != PLIST_DICT)
            fail(u"the keyed archive has no top"_s);

        plist_t root = object(plist_dict_get_item(top, "root"));
        if (plist_get_node_type(root) != PLIST_DICT)
            fail(u"the archive's root object is not a dictionary"_s);
        checkDictionaryClass(root);
        plist_t keys = plist_dict_get_item(root, "NS.keys");
        plist_t values = plist_dict_get_item(root, "NS.objects");
        if (!keys || !values || plist_get_node_type(keys) != PLIST_ARRAY
            || plist_get_node_type(values) != PLIST_ARRAY
            || plist_array_get_size(keys) != plist_array_get_size(values))
            fail(u"the archived dictionary's keys and objects do not match"_s);

        PlistDict dictionary;
        for (uint32_t i = 0; i < plist_array_get_size(keys); ++i) {
            plist_t key = object(plist_array_get_item(keys, i));
            if (plist_get_node_type(key) != PLIST_STRING)
                fail(u"a key of the archived dictionary is not text"_s);
            dictionary.insert(stringOf(key), scalar(object(plist_array_get_item(values, i))));
        }
        return dictionary;
    }

private:
    // The object a UID refers to; anything but a UID within the object list fails.
    plist_t object(plist_t reference) const
    {
        if (!reference || plist_get_node_type(reference) != PLIST_UID)
            fail(u"an object reference is not a UID"_s);
        uint64_t index = 0;
        plist_get_uid_val(reference, &index);
        if (index == 0 || index >= plist_array_get_size(m_objects))
            fail(u"UID %1 refers to no object"_s.arg(index));
        return plist_array_get_item(m_objects, static_cast<uint32_t>(index));
    }

    void checkDictionaryClass(plist_t root) const
    {
        plist_t classInfo = object(plist_dict_get_item(root, "$class"));
        plist_t name = plist_get_node_type(classInfo) == PLIST_DICT ? plist_dict_get_item(classInfo, "$classname")
                                                                   : nullptr;
        const QString className = name && plist_get_node_type(name) == PLIST_STRING ? stringOf(name) : QString();
        if (className != "NSDictionary"_L1 && className != "NSMutableDictionary"_L1)
            fail(u"the archive's root object is not a dictionary"_s);
    }

    static PlistValue scalar(plist_t node)
    {
        switch (plist_get_node_type(node)) {
        case PLIST_STRING: return stringOf(node);
        case PLIST_UINT: {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            return static_cast<qint64>(value);
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return value;
        }
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return value != 0;
        }
        case PLIST_DATA: {
            uint64_t length = 0;
            const char *bytes = plist_get_data_ptr(node, &length);
            return QByteArray(bytes, static_cast<qsizetype>(length));
        }
        default: fail(u"a value of the archived dictionary is an object of its own"_s);
        }
    }

    plist_t m_top;
    plist_t m_objects = nullptr;
};

} // namespace

QByteArray KeyedArchive::archivedDictionary(const QList<std::pair<QString, PlistValue>> &entries)
{
    PlistHolder top(plist_new_dict());
    plist_t objects = plist_new_array();
    plist_array_append_item(objects, plist_new_string("$null"));
    plist_t root = plist_new_dict();
    plist_array_append_item(objects, root);

    QList<std::pair<QString, plist_t>> written;
    for (const auto &[key, value] : entries) {
        if (plist_t node = newScalar(value))
            written.append({key, node});
    }
    const auto count = static_cast<uint64_t>(written.size());
    plist_t keys = plist_new_array();
    plist_t values = plist_new_array();
    for (uint64_t i = 0; i < count; ++i) {
        plist_array_append_item(keys, plist_new_uid(2 + i));
        plist_array_append_item(objects, newString(written.at(static_cast<qsizetype>(i)).first));
    }
    for (uint64_t i = 0; i < count; ++i) {
        plist_array_append_item(values, plist_new_uid(2 + count + i));
        plist_array_append_item(objects, written.at(static_cast<qsizetype>(i)).second);
    }
    plist_t classInfo = plist_new_dict();
    plist_t classes = plist_new_array();
    plist_array_append_item(classes, plist_new_string("NSDictionary"));
    plist_array_append_item(classes, plist_new_string("NSObject"));
    plist_dict_set_item(classInfo, "$classes", classes);
    plist_dict_set_item(classInfo, "$classname", plist_new_string("NSDictionary"));
    plist_array_append_item(objects, classInfo);

    plist_dict_set_item(root, "NS.keys", keys);
    plist_dict_set_item(root, "NS.objects", values);
    plist_dict_set_item(root, "$class", plist_new_uid(2 + 2 * count));

    plist_t topObject = plist_new_dict();
    plist_dict_set_item(topObject, "root", plist_new_uid(1));
    plist_dict_set_item(top.get(), "$version", plist_new_uint(ArchiveVersion));
    plist_dict_set_item(top.get(), "$archiver", plist_new_string(ArchiverName));
    plist_dict_set_item(top.get(), "$top", topObject);
    plist_dict_set_item(top.get(), "$objects", objects);

    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(top.get(), &bytes, &length);
    QByteArray archive(bytes, static_cast<qsizetype>(length));
    plist_to_bin_free(bytes);
    return archive;
}

KeyedArchiveResult KeyedArchive::unarchivedDictionary(const QByteArray &archive)
{
    if (archive.size() > MaximumArchiveSize)
        return {std::nullopt, u"%1 bytes are too many for a keyed archive"_s.arg(archive.size())};
    if (!plist_is_binary(archive.constData(), static_cast<uint32_t>(archive.size())))
        return {std::nullopt, u"the data is not a binary property list"_s};
    plist_t parsed = nullptr;
    plist_from_bin(archive.constData(), static_cast<uint32_t>(archive.size()), &parsed);
    PlistHolder top(parsed);
    if (!top)
        return {std::nullopt, u"the data is not a readable property list"_s};
    try {
        Unarchiver unarchiver(top.get());
        return {unarchiver.rootDictionary(), {}};
    } catch (const Failure &failure) {
        return {std::nullopt, failure.reason};
    }
}
