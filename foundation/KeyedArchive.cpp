#include "foundation/KeyedArchive.h"

#include "foundation/PlistFile.h"

using namespace Qt::StringLiterals;

namespace {

const QString ArchiverName = u"NSKeyedArchiver"_s;
constexpr qint64 ArchiveVersion = 100000;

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

class Unarchiver final
{
public:
    explicit Unarchiver(const PlistValue &top) : m_top(top.toDict())
    {
        if (!top.isDict())
            fail(u"the property list is not a keyed archive"_s);
    }

    PlistDict rootDictionary()
    {
        const PlistValue archiver = m_top.value(u"$archiver"_s);
        if (!archiver.isString() || archiver.toString() != ArchiverName)
            fail(u"the property list is not a keyed archive"_s);
        const PlistValue version = m_top.value(u"$version"_s);
        if (version.type() != PlistValue::Type::Integer || version.toInteger() != ArchiveVersion)
            fail(u"the keyed archive has an unknown version"_s);
        const PlistValue objects = m_top.value(u"$objects"_s);
        const PlistValue top = m_top.value(u"$top"_s);
        if (!objects.isArray() || !top.isDict())
            fail(u"the keyed archive has no objects or no top"_s);
        m_objects = objects.toArray();

        const PlistValue root = object(top.toDict().value(u"root"_s));
        if (!root.isDict())
            fail(u"the archive's root object is not a dictionary"_s);
        const PlistDict rootObject = root.toDict();
        checkDictionaryClass(rootObject);
        const PlistValue keys = rootObject.value(u"NS.keys"_s);
        const PlistValue values = rootObject.value(u"NS.objects"_s);
        if (!keys.isArray() || !values.isArray() || keys.toArray().size() != values.toArray().size())
            fail(u"the archived dictionary's keys and objects do not match"_s);

        PlistDict dictionary;
        const PlistArray keyList = keys.toArray();
        const PlistArray valueList = values.toArray();
        for (qsizetype i = 0; i < keyList.size(); ++i) {
            const PlistValue key = object(keyList.at(i));
            if (!key.isString())
                fail(u"a key of the archived dictionary is not text"_s);
            const PlistValue value = object(valueList.at(i));
            if (!isPlainValue(value))
                fail(u"a value of the archived dictionary is an object of its own"_s);
            dictionary.insert(key.toString(), value);
        }
        return dictionary;
    }

private:
    // The object a UID refers to; anything but a UID within the object list fails.
    PlistValue object(const PlistValue &reference) const
    {
        if (reference.type() != PlistValue::Type::Uid)
            fail(u"an object reference is not a UID"_s);
        const quint64 index = reference.toUid().value;
        if (index == 0 || index >= static_cast<quint64>(m_objects.size()))
            fail(u"UID %1 refers to no object"_s.arg(index));
        return m_objects.at(static_cast<qsizetype>(index));
    }

    void checkDictionaryClass(const PlistDict &root) const
    {
        const QString className = object(root.value(u"$class"_s)).toDict().string(u"$classname"_s);
        if (className != "NSDictionary"_L1 && className != "NSMutableDictionary"_L1)
            fail(u"the archive's root object is not a dictionary"_s);
    }

    PlistDict m_top;
    PlistArray m_objects;
};

} // namespace

QByteArray KeyedArchive::archivedDictionary(const QList<std::pair<QString, PlistValue>> &entries)
{
    QList<std::pair<QString, PlistValue>> written;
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
    for (quint64 i = 0; i < count; ++i) {
        keys.append(PlistUid{2 + i});
        values.append(PlistUid{2 + count + i});
    }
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
    top.insert(u"$archiver"_s, ArchiverName);
    top.insert(u"$top"_s, topObject);
    top.insert(u"$objects"_s, objects);
    return PlistFile::toBinary(top);
}

KeyedArchiveResult KeyedArchive::unarchivedDictionary(const QByteArray &archive)
{
    PlistReadLimits limits;
    limits.maxBytes = MaximumArchiveSize;
    limits.maxDepth = 8;
    limits.maxObjects = 4096;
    const PlistReadResult parsed = PlistFile::parse(archive, limits);
    if (!parsed.ok())
        return {std::nullopt, parsed.error};
    try {
        Unarchiver unarchiver(parsed.value);
        return {unarchiver.rootDictionary(), {}};
    } catch (const Failure &failure) {
        return {std::nullopt, failure.reason};
    }
}
