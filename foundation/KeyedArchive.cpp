/*
 * Writes and reads a keyed archive whose root is a flat dictionary of text keys and plain values.
 * Such an archive keeps its objects in one list, "$objects", and links them by UIDs, which are
 * positions in that list. archivedDictionary() lays the list out in a fixed order and computes the
 * UIDs from it. unarchivedDictionary() follows them back from "$top", and inside Unarchiver each
 * problem is thrown as a Failure, which ends the reading and becomes the result's reason.
 */
#include "foundation/KeyedArchive.h"

#include "foundation/BinaryPlistObjects.h"
#include "foundation/PlistFile.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QLatin1StringView ArchiverName("NSKeyedArchiver");
constexpr qint64 ArchiveVersion = 100000;
// The archives read here hold a few dozen objects.
constexpr qint64 MaximumArchiveObjects = 4096;

// These are the kinds that plainValue() can read back; a value of another kind in an archive makes
// the whole reading fail.
bool isPlainValue(const PlistValue &value)
{
    switch (value.type()) {
    case PlistValue::Type::String:
    case PlistValue::Type::Integer:
    case PlistValue::Type::Real:
    case PlistValue::Type::Boolean:
    case PlistValue::Type::Data: return true;
    default: return false;
    }
}

struct Failure
{
    QString reason;
};

[[noreturn]] void fail(const QString &reason)
{
    throw Failure{reason};
}

// Reads the archive's objects where they lie in its bytes, following only the
// references that lead to the root dictionary's keys and values.
class Unarchiver final
{
public:
    explicit Unarchiver(const QByteArray &archive) : m_objects(archive, MaximumArchiveObjects)
    {
        if (!archive.startsWith("bplist"))
            fail(u"the keyed archive is not a binary property list"_s);
        // A bad trailer shows up here: the reader then gives no object, and required() throws the
        // reason it recorded.
        m_top = required(m_objects.object(m_objects.topIndex()));
        if (m_top.marker != 0xD)
            fail(u"the property list is not a keyed archive"_s);
    }

    PlistDict rootDictionary()
    {
        const std::optional<Object> archiver = entry(m_top, "$archiver"_L1);
        if (!archiver || !m_objects.isText(*archiver, ArchiverName))
            fail(u"the property list is not a keyed archive"_s);
        // A version that is not an integer reads as none, which also differs from the expected
        // number.
        const std::optional<Object> version = entry(m_top, "$version"_L1);
        if (!version || m_objects.integer(*version) != ArchiveVersion)
            fail(u"the keyed archive has an unknown version"_s);
        const std::optional<Object> objects = entry(m_top, "$objects"_L1);
        const std::optional<Object> top = entry(m_top, "$top"_L1);
        if (!objects || objects->marker != 0xA || !top || top->marker != 0xD)
            fail(u"the keyed archive has no objects or no top"_s);
        // Must be set before the first call of object(), which looks UIDs up in this list.
        m_list = *objects;

        // "root" may be missing here; object() refuses an absent reference in the same way as one
        // that is not a UID.
        const std::optional<Object> rootReference = entry(*top, "root"_L1);
        const Object root = object(rootReference);
        if (root.marker != 0xD)
            fail(u"the archive's root object is not a dictionary"_s);
        checkDictionaryClass(root);
        const std::optional<Object> keys = entry(root, "NS.keys"_L1);
        const std::optional<Object> values = entry(root, "NS.objects"_L1);
        if (!keys || !values || keys->marker != 0xA || values->marker != 0xA || keys->count != values->count)
            fail(u"the archived dictionary's keys and objects do not match"_s);

        PlistDict dictionary;
        for (qint64 i = 0; i < keys->count; ++i) {
            // Two steps: element() gives the UID stored in the "NS.keys" array, and object() gives
            // the text it points to.
            const std::optional<QString> key = m_objects.text(object(element(*keys, i)));
            if (!key)
                fail(u"a key of the archived dictionary is not text"_s);
            const PlistValue value = plainValue(object(element(*values, i)));
            // Null means that the value is of a kind plainValue() does not read, such as a nested
            // dictionary or a date. The whole archive is then refused rather than returned without
            // that entry.
            if (value.isNull())
                fail(u"a value of the archived dictionary is an object of its own"_s);
            dictionary.insert(*key, value);
        }
        return dictionary;
    }

private:
    using Object = BinaryPlistObjects::Object;

    // Every object is read checked; one that cannot be read ends the reading.
    Object required(const std::optional<Object> &object) const
    {
        // An object can be absent without the reader having failed, for example when an index is
        // out of range, so that case gets a reason of its own.
        if (!object)
            fail(m_objects.ok() ? u"the keyed archive refers to an object it does not hold"_s : m_objects.error());
        return *object;
    }

    std::optional<Object> element(const Object &array, qint64 n)
    {
        const std::optional<qint64> index = m_objects.reference(array, n);
        return index ? m_objects.object(*index) : std::nullopt;
    }

    // The value under the ASCII key `key` of a dictionary object, or none.
    std::optional<Object> entry(const Object &dictionary, QLatin1StringView key)
    {
        // References list all keys before all values, so in a dictionary of 4 entries the key at 1
        // has its value at 5. The first matching key wins, and an unreadable key before it ends
        // the reading.
        for (qint64 i = 0; i < dictionary.count; ++i) {
            if (m_objects.isText(required(element(dictionary, i)), key))
                return required(element(dictionary, dictionary.count + i));
        }
        return std::nullopt;
    }

    // The object a UID refers to; anything but a UID within the object list fails.
    Object object(const std::optional<Object> &reference)
    {
        const std::optional<quint64> index = reference ? m_objects.uid(*reference) : std::nullopt;
        if (!index)
            fail(u"an object reference is not a UID"_s);
        // Position 0 holds "$null" in the archives written below, so a UID of 0 names no usable
        // object.
        if (*index == 0 || *index >= static_cast<quint64>(m_list.count))
            fail(u"UID %1 refers to no object"_s.arg(*index));
        return required(element(m_list, static_cast<qint64>(*index)));
    }

    // Each reader answers only for its own markers, so at most one of them matches and their order
    // does not affect the result.
    PlistValue plainValue(const Object &object) const
    {
        if (std::optional<QString> text = m_objects.text(object))
            return *text;
        if (std::optional<qint64> number = m_objects.integer(object))
            return *number;
        if (std::optional<double> number = m_objects.real(object))
            return *number;
        if (std::optional<bool> flag = m_objects.boolean(object))
            return *flag;
        if (std::optional<QByteArray> bytes = m_objects.data(object))
            return *bytes;
        return {};
    }

    void checkDictionaryClass(const Object &root)
    {
        // "$class" is a UID and has to be looked up, while "$classname" is text held directly in
        // the class record.
        const Object classInfo = object(entry(root, "$class"_L1));
        const std::optional<Object> className = classInfo.marker == 0xD ? entry(classInfo, "$classname"_L1)
                                                                         : std::nullopt;
        if (!className || !(m_objects.isText(*className, "NSDictionary"_L1)
                            || m_objects.isText(*className, "NSMutableDictionary"_L1)))
            fail(u"the archive's root object is not a dictionary"_s);
    }

    // Keeps a reference to the archive's bytes, so an Unarchiver must not outlive the array it was
    // made from.
    BinaryPlistObjects m_objects;
    Object m_top;
    Object m_list; // "$objects"
};

} // namespace

QByteArray KeyedArchive::archivedDictionary(const QList<std::pair<QString, PlistValue>> &entries)
{
    QList<std::pair<QString, PlistValue>> written;
    // Entries are filtered before anything is numbered, because the UIDs below depend on the final
    // count. Entries left out are not reported.
    for (const auto &entry : entries) {
        if (isPlainValue(entry.second))
            written.append(entry);
    }
    // $objects: "$null", the dictionary, its keys, its values, its class.
    const auto count = static_cast<quint64>(written.size());
    PlistArray objects;
    objects.append(u"$null"_s);
    PlistDict root;
    objects.append(root);
    PlistArray keys;
    PlistArray values;
    // Positions 0 and 1 are taken by "$null" and the dictionary. With two entries the keys are at
    // 2 and 3, the values at 4 and 5 and the class at 6; with none, the class is at 2.
    for (quint64 i = 0; i < count; ++i) {
        keys.append(PlistUid{2 + i});
        values.append(PlistUid{2 + count + i});
    }
    // The order of these appends has to match the UIDs given out above: all keys, then all values,
    // then the class.
    for (const auto &entry : written)
        objects.append(entry.first);
    for (const auto &entry : written)
        objects.append(entry.second);
    PlistDict classInfo;
    PlistArray classes;
    classes.append(u"NSDictionary"_s);
    classes.append(u"NSObject"_s);
    classInfo.insert(u"$classes"_s, classes);
    classInfo.insert(u"$classname"_s, u"NSDictionary"_s);
    objects.append(classInfo);

    root.insert(u"NS.keys"_s, keys);
    root.insert(u"NS.objects"_s, values);
    root.insert(u"$class"_s, PlistUid{2 + 2 * count});

    PlistDict topObject;
    topObject.insert(u"root"_s, PlistUid{1});
    PlistDict top;
    top.insert(u"$version"_s, ArchiveVersion);
    top.insert(u"$archiver"_s, QString(ArchiverName));
    top.insert(u"$top"_s, topObject);
    top.insert(u"$objects"_s, objects);
    return PlistFile::toBinary(top);
}

KeyedArchiveResult KeyedArchive::unarchivedDictionary(const QByteArray &archive)
{
    // Checked before any parsing, so an oversized archive costs no more than this comparison.
    if (archive.size() > MaximumArchiveSize)
        return {std::nullopt, u"property list is %1 bytes, more than the %2 allowed"_s.arg(archive.size())
                                  .arg(MaximumArchiveSize)};
    // Failure is caught here, so callers see a missing dictionary and a reason instead of that
    // exception.
    try {
        Unarchiver unarchiver(archive);
        return {unarchiver.rootDictionary(), {}};
    } catch (const Failure &failure) {
        return {std::nullopt, failure.reason};
    }
}
