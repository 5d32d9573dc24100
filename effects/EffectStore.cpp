/*
 * Keeps the effect records as one list under a single user-defaults key and holds no copy of its
 * own. A read fetches the list afresh; a change edits a local copy of the whole list, writes it
 * back and only then emits effectsChanged. Lookups by name see dictionaries only, while the
 * changing methods work on the raw entries, so that entries of other kinds survive a save.
 * Built-in effects are parsed from resource files, unpacked and added through the same path.
 */
#include "effects/EffectStore.h"

#include "effects/EffectRecord.h"
#include "foundation/Log.h"
#include "foundation/PlistFile.h"
#include "foundation/UserDefaults.h"

#include <QFile>

#include <algorithm>

using namespace Qt::StringLiterals;

// The effect files are compiled into this static library; they are registered the
// first time they are looked for. Outside any namespace, as Qt requires.
static void registerBuiltInEffectFiles()
{
    // Nothing else refers to the resource object in the static library, so without this the linker
    // may drop it and the ":/effects" paths would not open.
    Q_INIT_RESOURCE(effects);
}

namespace {

// A built-in effect file holds one small record.
constexpr qint64 MaximumEffectFileSize = 1024 * 1024;

std::optional<PlistDict> readEffectFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        logLine(LogLevel::Error, u"built-in effect file %1 cannot be opened: %2"_s.arg(path, file.errorString()));
        return std::nullopt;
    }
    PlistReadLimits limits;
    limits.maxBytes = MaximumEffectFileSize;
    // Reads one byte past the limit, so that a longer file reaches the parser as 1048577 bytes and
    // not cut to a length that looks allowed.
    const PlistReadResult result = PlistFile::parse(file.read(MaximumEffectFileSize + 1), limits);
    if (!result.ok() || !result.value.isDict()) {
        logLine(LogLevel::Error, u"built-in effect file %1 is not an effect record: %2"_s.arg(
                                     path, result.ok() ? u"not a dictionary"_s : result.error));
        return std::nullopt;
    }
    return result.value.toDict();
}

} // namespace

const QStringList &EffectStore::builtInEffectNames()
{
    // Each name serves twice: as the file's base name and as the name looked up among the stored
    // effects.
    static const QStringList names{u"False Dawn"_s, u"False Dusk"_s, u"TV Simulator"_s, u"Fire"_s};
    return names;
}

EffectStore::EffectStore(UserDefaults &defaults, QObject *parent) : QObject(parent), m_defaults(defaults) {}

QList<PlistDict> EffectStore::effects() const
{
    QList<PlistDict> records;
    for (const PlistValue &entry : m_defaults.arrayForKey(EffectsKey).values()) {
        if (entry.isDict())
            records.append(entry.toDict());
    }
    return records;
}

std::optional<PlistDict> EffectStore::effectWithName(const QString &name) const
{
    for (const PlistDict &record : effects()) {
        // The type is checked first, so a record without a string name does not match even an
        // empty `name`.
        if (record.value(EffectRecord::NameKey).isString() && record.string(EffectRecord::NameKey) == name)
            return record;
    }
    return std::nullopt;
}

void EffectStore::addEffect(const PlistDict &record)
{
    PlistArray list = m_defaults.arrayForKey(EffectsKey);
    list.append(record);
    m_defaults.setValue(EffectsKey, list);
    Q_EMIT effectsChanged();
}

void EffectStore::replaceEffect(const PlistDict &edited, const PlistDict &record)
{
    PlistArray list = m_defaults.arrayForKey(EffectsKey);
    const QList<PlistValue> entries = list.values();
    const PlistValue wanted(edited);
    qsizetype index = std::distance(entries.begin(), std::ranges::find(entries, wanted));
    if (index == entries.size()) {
        const PlistValue effectID = edited.value(EffectRecord::EffectIDKey);
        const auto sameID = [&effectID](const PlistValue &entry) {
            return entry.isDict() && entry.toDict().value(EffectRecord::EffectIDKey) == effectID;
        };
        // An empty or missing identifier is not searched for, as it could match an unrelated
        // record that has none either. An index equal to the size means "not found" and leads to
        // the append below.
        index = effectID.isString() && !effectID.toString().isEmpty()
                    ? std::distance(entries.begin(), std::ranges::find_if(entries, sameID))
                    : entries.size();
    }
    if (index == entries.size())
        list.append(record);
    else
        list.replace(index, record);
    m_defaults.setValue(EffectsKey, list);
    Q_EMIT effectsChanged();
}

void EffectStore::removeEffectsEqualTo(const PlistDict &record)
{
    const PlistValue removed(record);
    PlistArray kept;
    for (const PlistValue &entry : m_defaults.arrayForKey(EffectsKey).values()) {
        if (!(entry == removed))
            kept.append(entry);
    }
    m_defaults.setValue(EffectsKey, kept);
    Q_EMIT effectsChanged();
}

void EffectStore::addBuiltInEffects(const QString &folder)
{
    static const bool registered = (registerBuiltInEffectFiles(), true);
    static_cast<void>(registered);
    for (const QString &name : builtInEffectNames()) {
        const std::optional<PlistDict> record = readEffectFile(folder + u'/' + name + u".plist"_s);
        if (!record)
            continue;
        const PlistDict unpacked = EffectRecord::unpackedEffect(*record);
        // A stored effect of this name stays as it is, edited or not; one the user removed comes
        // back on the next call.
        if (!effectWithName(name))
            addEffect(unpacked);
    }
}
