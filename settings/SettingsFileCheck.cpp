/*
 * Decides whether an import file may be stored, without storing any of it. checkImport() hands
 * each entry of the root to knownEntryError(), which picks the check by key: a list of records, a
 * hot key's text or a single preference. Tables name the kind of value each known key must hold;
 * kindError() applies them to one value, recordError() to a dictionary and listError() to a list
 * of them. Faults travel back up as text, where an empty string means none, and the outer levels
 * add where the fault was found.
 */
#include "settings/SettingsFile.h"

#include "effects/EffectRecord.h"
#include "effects/EffectStore.h"
#include "foundation/PlistFile.h"
#include "foundation/SettingKind.h"
#include "foundation/UserDefaults.h"
#include "presets/PresetMenus.h"
#include "presets/PresetRecord.h"
#include "schedules/Action.h"
#include "settings/PreferencesWindow.h"
#include "settings/RegisteredDefaults.h"
#include "update/UpdateWindowController.h"

#include <QHash>

#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using KindTable = QHash<QString, SettingKind>;

// The keys of a record that its readers look at, and what each must hold when present.
// Other keys are carried along unchanged.
const KindTable &presetKinds()
{
    // Built at the first call and kept, because it is consulted for every preset of a list. For
    // the strips it only asks for an array; presetsError() looks at the elements.
    static const KindTable kinds{
        {PresetRecord::nameKey, SettingKind::Text},        {PresetRecord::idKey, SettingKind::Text},
        {PresetRecord::integerIdKey, SettingKind::Number}, {PresetRecord::stripsKey, SettingKind::Array},
        {PresetRecord::inclusionKey, SettingKind::Array},  {PresetRecord::transitionKey, SettingKind::Number},
    };
    return kinds;
}

const KindTable &effectKinds()
{
    using namespace EffectRecord;
    static const KindTable kinds{
        {CycleLengthKey, SettingKind::Number}, {CycleSliderPositionKey, SettingKind::Number},
        {NodesKey, SettingKind::Array},        {LoopsKey, SettingKind::Flag},
        {TransitionsKey, SettingKind::Number}, {TransitionModeKey, SettingKind::Text},
        {NameKey, SettingKind::Text},          {EffectIDKey, SettingKind::Text},
        {ArchiveVersionKey, SettingKind::Text},
    };
    return kinds;
}

const KindTable &effectNodeKinds()
{
    // For the elements of an effect's NodesKey array, which effectKinds() itself only requires to
    // be an array.
    static const KindTable kinds{
        {EffectRecord::PositionKey, SettingKind::Number},
        {EffectRecord::ColourKey, SettingKind::Data},
    };
    return kinds;
}

const KindTable &scheduleKinds()
{
    // Filled in a lambda, which runs once, so that keys of the same kind can be listed together.
    // The days come from Weekdays, each a flag of its own.
    static const KindTable kinds = [] {
        using namespace ActionKeys;
        KindTable table;
        for (const QString &key : {Name, Lamp, LampID, OnTime, OffTime, RandomisedOnTime, RandomisedOffTime, EffectID,
                                   Kind})
            table.insert(key, SettingKind::Text);
        for (const QString &key : {Group, Preset, Enabled, LinkSunriseSunset, Vary, ColourBrightness})
            table.insert(key, SettingKind::Flag);
        for (const QString &day : Weekdays)
            table.insert(day, SettingKind::Flag);
        for (const QString &key : {Brightness, Saturation, Colour, Warmth})
            table.insert(key, SettingKind::Number);
        table.insert(BridgeID, SettingKind::Array);
        return table;
    }();
    return kinds;
}

// The preferences an import may change besides the exported keys, with the kind each
// reader takes. Defaults registered as text are read as numbers.
const KindTable &preferenceKinds()
{
    static const KindTable kinds = [] {
        KindTable table;
        // The update checker registers its defaults separately, so they are added here; otherwise
        // an import would leave its settings out.
        PlistDict registered = RegisteredDefaults::applicationDefaults();
        const PlistDict updateCheck = UpdateWindowController::updateCheckDefaults();
        for (const QString &key : updateCheck.keys())
            registered.insert(key, updateCheck.value(key));
        for (const QString &key : registered.keys()) {
            const PlistValue::Type type = registered.value(key).type();
            // Whatever is not registered as a Boolean counts as a number: "30" for transitionMins
            // gives Number, true for makeLightStrips gives Flag. A default that is really meant as
            // text would need a case of its own here.
            table.insert(key, type == PlistValue::Type::Boolean ? SettingKind::Flag : SettingKind::Number);
        }
        // These two are not among the application's registered defaults, so the loop above does
        // not supply them.
        table.insert(UserDefaults::verbosityKey, SettingKind::Number);
        table.insert(PreferencesWindow::hideDockIconKey, SettingKind::Flag);
        return table;
    }();
    return kinds;
}

QString kindError(const QString &key, const PlistValue &value, SettingKind kind)
{
    if (SettingKinds::fits(value, kind))
        return {};
    // All three texts go in with a single arg() call, so a marker such as %2 inside a key from the
    // file is not taken for a place to fill.
    return u"\"%1\" holds %2 where %3 belongs"_s.arg(SettingKinds::printable(key), SettingKinds::describe(value),
                                                     SettingKinds::wanted(kind));
}

// Empty when `value` is a dictionary whose keys of `kinds` hold values of their kind.
QString recordError(const PlistValue &value, const KindTable &kinds)
{
    if (!value.isDict())
        return u"%1 where a dictionary belongs"_s.arg(SettingKinds::describe(value));
    const QMap<QString, PlistValue> entries = value.toDict().entries();
    // The loop goes over what the record holds, not over the table, so a known key that is missing
    // is no fault. The map is ordered by key, so with several faults the one with the lowest key
    // is reported.
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const auto kind = kinds.constFind(it.key());
        if (kind == kinds.cend())
            continue;
        if (QString error = kindError(it.key(), it.value(), *kind); !error.isEmpty())
            return error;
    }
    return {};
}

// Empty when `value` is an array whose every element is a record of `kinds` and passes
// `more`; otherwise the first fault, with the element's place.
template <typename More>
QString listError(const PlistValue &value, const KindTable &kinds, const QString &what, More more)
{
    if (!value.isArray())
        return u"%1 where a list of %2 belongs"_s.arg(SettingKinds::describe(value), what);
    const QList<PlistValue> elements = value.toArray().values();
    for (qsizetype i = 0; i < elements.size(); ++i) {
        QString error = recordError(elements.at(i), kinds);
        // The further check runs only once the element has passed as a record. It can therefore
        // count on a dictionary whose known keys hold the right kinds.
        if (error.isEmpty())
            error = more(elements.at(i).toDict());
        // Places are counted from 1, so index 2 is reported as number 3. The error is put in last,
        // because it may quote text from the file in which a later arg() would replace a marker.
        if (!error.isEmpty())
            return u"%1 %2: %3"_s.arg(what).arg(i + 1).arg(error);
    }
    return {};
}

// Looks one level deeper, into an array held by a record that recordError() has already passed.
// With an empty table it only requires each element to be a dictionary.
QString arrayOfDictionariesError(const PlistDict &record, const QString &key, const KindTable &kinds)
{
    const QList<PlistValue> elements = record.array(key).values();
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (QString error = recordError(elements.at(i), kinds); !error.isEmpty())
            return u"\"%1\" entry %2: %3"_s.arg(key).arg(i + 1).arg(error);
    }
    return {};
}

QString presetsError(const PlistValue &value)
{
    // Comes before the walk over the list, so an oversized one is refused without checking its
    // records. Exactly 10000 presets pass and 10001 do not. A value that is no array falls through
    // to listError(), which words that fault.
    if (value.isArray() && value.toArray().size() > SettingsFile::maximumImportedPresets)
        return u"it holds %1 presets, and at most %2 can be imported: the preset menus are filled anew at every "
               u"change of the presets, and more would hold the window up each time"_s
            .arg(value.toArray().size())
            .arg(SettingsFile::maximumImportedPresets);
    // The empty table leaves the keys of a strip unjudged, so a strip of any content passes as
    // long as it is a dictionary.
    return listError(value, presetKinds(), u"preset"_s, [](const PlistDict &preset) {
        return arrayOfDictionariesError(preset, PresetRecord::stripsKey, {});
    });
}

QString effectsError(const PlistValue &value)
{
    return listError(value, effectKinds(), u"effect"_s, [](const PlistDict &effect) {
        return arrayOfDictionariesError(effect, EffectRecord::NodesKey, effectNodeKinds());
    });
}

QString schedulesError(const PlistValue &value)
{
    // The table says all that is checked of a schedule, so the further check finds no fault.
    return listError(value, scheduleKinds(), u"schedule"_s, [](const PlistDict &) { return QString(); });
}

// The fault of an entry the import knows (empty when it has none), or nothing when
// the key is not one of them.
std::optional<QString> knownEntryError(const QString &key, const PlistValue &value)
{
    // An empty error must stay empty, since a prefix would turn a good entry into a faulty one. A
    // third preset that is no dictionary ends up as "presets": preset 3: followed by what was
    // found there.
    const auto inEntry = [&key](const QString &error) {
        return error.isEmpty() ? error : u"\"%1\": %2"_s.arg(key, error);
    };
    if (key == PresetRecord::presetsKey)
        return inEntry(presetsError(value));
    if (key == EffectStore::EffectsKey)
        return inEntry(effectsError(value));
    if (key == ScheduleListKey)
        return inEntry(schedulesError(value));
    for (const QString &hotKey : PresetMenus::hotKeySettingKeys()) {
        if (key == hotKey)
            return inEntry(value.isString() ? QString()
                                            : u"%1 where a hot key's assignment text belongs"_s.arg(
                                                  SettingKinds::describe(value)));
    }
    // Returned without inEntry(), because kindError() already names the key.
    if (const auto kind = preferenceKinds().constFind(key); kind != preferenceKinds().cend())
        return kindError(key, value, *kind);
    // Not the same as an empty string: this makes checkImport() skip the entry, while an empty
    // string makes it accept the entry.
    return std::nullopt;
}

} // namespace

SettingsFile::ImportCheck SettingsFile::checkImport(const PlistValue &root)
{
    ImportCheck check;
    if (!root.isDict()) {
        check.error = u"the file holds %1, not a dictionary of settings"_s.arg(SettingKinds::describe(root));
        return check;
    }
    const QMap<QString, PlistValue> entries = root.toDict().entries();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const std::optional<QString> error = knownEntryError(it.key(), it.value());
        if (!error) {
            check.skipped.append(
                u"Import: \"%1\" left out: not a setting an import changes"_s.arg(SettingKinds::printable(it.key())));
        } else if (error->isEmpty()) {
            check.accepted.insert(it.key(), it.value());
        } else {
            // Returns a fresh result, so the entries accepted and skipped so far are dropped and
            // the caller cannot store part of a refused file.
            return {{}, {}, *error};
        }
    }
    // What a binary file may carry and the settings file cannot (text holding U+0000,
    // a date out of range) refuses the file too.
    if (QString unwritable = PlistFile::checkWritable(check.accepted); !unwritable.isEmpty())
        return {{}, {}, unwritable};
    return check;
}
