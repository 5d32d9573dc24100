// Export Settings… and Import Settings… against a settings store in a temporary
// folder, with the file dialogs replaced by a picker that answers as told.
#include "app/ApplicationShell.h"
#include "app/MainInterface.h"
#include "effects/LightingEffectManager.h"
#include "foundation/Log.h"
#include "foundation/PlistFile.h"
#include "foundation/UserDefaults.h"
#include "panel/LayoutManager.h"
#include "presets/PresetController.h"
#include "presets/PresetManagementWindow.h"
#include "presets/PresetTableModel.h"
#include "schedules/ScheduleManager.h"
#include "schedules/ScheduleTableModel.h"
#include "settings/DefaultsBindings.h"
#include "settings/PreferencesWindow.h"
#include "settings/RegisteredDefaults.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsTransfer.h"
#include "tests/foundation/BinaryPlistBuilder.h"
#include "tests/foundation/IndependentPlistReader.h"
#include "tests/foundation/StderrCapture.h"
#include "tests/presets/PresetTestSupport.h"
#include "tests/settings/ScriptedPicker.h"
#include "tests/support/PlistRecord.h"
#include "tests/support/RecordingAlerts.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The value as the independent reader's JSON shows it.
QJsonValue asJson(const PlistValue &value)
{
    using Type = PlistValue::Type;
    // Integers and reals both become JSON numbers, since JSON has one number type, so a stored 60
    // equals a read 60 or 60.0. Data becomes an object with a "$data" key holding base64, which
    // keeps it distinct from a string with the same text. A type without a case here gives a JSON
    // null.
    switch (value.type()) {
    case Type::String: return value.toString();
    case Type::Integer:
    case Type::Real: return value.toReal();
    case Type::Boolean: return value.toBool();
    case Type::Data: return QJsonObject{{u"$data"_s, QString::fromLatin1(value.toData().toBase64())}};
    case Type::Array: {
        QJsonArray array;
        // Elements are converted recursively, so a list of effects whose nodes hold data comes out
        // in the same nested form the reader gives.
        for (const PlistValue &element : value.toArray().values())
            array.append(asJson(element));
        return array;
    }
    case Type::Dictionary: {
        QJsonObject object;
        const PlistDict dict = value.toDict();
        for (const QString &key : dict.keys())
            object.insert(key, asJson(dict.value(key)));
        return object;
    }
    default: return {};
    }
}

// The initializer list holds PlistValue, so each element converts on its own and one list can mix
// text, numbers and dictionaries. An empty list gives an empty array.
PlistArray listOf(std::initializer_list<PlistValue> values)
{
    PlistArray array;
    for (const PlistValue &value : values)
        array.append(value);
    return array;
}

// The order matters: "Evening" is the second preset, and the round-trip test reads it back at
// index 1. It also carries the extra "transition" entry, so the two presets differ in more than
// their name. Tests that show a preset on a hot key use the name "Evening" too.
PlistArray storedPresets()
{
    const PlistArray strips = listOf({record({{u"id"_s, u"d073d5000001"_s}, {u"brightness"_s, 200.0}})});
    PlistDict second = PresetTest::presetOf(u"Evening"_s, strips);
    second.insert(u"transition"_s, 2.5);
    return listOf({PresetTest::presetOf(u"Morning"_s, strips), second});
}

// One effect that holds text, an integer, a real, a boolean, a list, a dictionary and, in its
// node, data. Comparing it after an export therefore goes through each conversion in asJson except
// the default. The colour has to be data: the refused cases put text there to make the node bad.
PlistArray storedEffects()
{
    const PlistDict node = record({{u"position"_s, 0.25}, {u"colour"_s, QByteArray("\x01\x02archived", 10)}});
    return listOf({record({{u"name"_s, u"Glow"_s},
                           {u"effectID"_s, u"20240101120000"_s},
                           {u"cyclelength"_s, 60},
                           {u"loops"_s, true},
                           {u"transitions"_s, 0.5},
                           {u"transitionmode"_s, u"HSB"_s},
                           {u"effectArchiveVersion"_s, u"3"_s},
                           {u"nodes"_s, listOf({node})}})});
}

// One schedule with the kinds of value an import accepts: "ontime" is text and "bridgeID" a list.
// scheduleWith swaps one of these for the wrong kind to build a refused file.
PlistArray storedSchedules()
{
    return listOf({record({{u"name"_s, u"Wake"_s},
                           {u"lamp"_s, u"group: All"_s},
                           {u"lampid"_s, u"0"_s},
                           {u"action"_s, u"On & Off"_s},
                           {u"ontime"_s, u"07:00"_s},
                           {u"mon"_s, true},
                           {u"brightness"_s, 225.0},
                           {u"bridgeID"_s, listOf({u"b1"_s})}})});
}

// Fixture with a new store, in a temporary folder, for each test. The hooks do no work of their
// own: they append their names to `calls`, so a test can check which ran and in what order. Until
// a test sets a path on the picker, its dialogs count as cancelled, and an alert with no scripted
// answer counts as agreed.
class SettingsTransferTest : public ::testing::Test
{
protected:
    SettingsTransferTest()
    {
        // Registering supplies fallback values without storing them. Tests rely on the difference:
        // an option reads as on while isStored and the stored snapshot know nothing of it.
        RegisteredDefaults::registerApplicationDefaults(defaults);
        transfer.setPicker(&picker);
        SettingsTransfer::Hooks hooks;
        // Makes one hook per name. The name is captured by value because the hook runs long after
        // this call has returned. Inside the constructor this local name hides the `record` helper
        // that builds dictionaries elsewhere in the file.
        const auto record = [this](const QString &name) { return [this, name] { calls.append(name); }; };
        hooks.saveSchedules = record(u"saveSchedules"_s);
        hooks.populatePresetPullDown = record(u"populatePresetPullDown"_s);
        hooks.reloadSchedules = record(u"reloadSchedules"_s);
        hooks.registerHotKeys = record(u"registerHotKeys"_s);
        transfer.setHooks(hooks);
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    // Runs an import of the chosen file and checks that it stored and refreshed nothing
    // and told the user why.
    void expectRefused(const PlistDict &before)
    {
        // The capture must exist before the import runs, or the log lines checked at the end would
        // go past it.
        StderrCapture log;
        EXPECT_FALSE(transfer.importSettings());
        const QString lines = log.text();

        // Checked twice: the first line looks at the store in memory, the second opens a new store
        // on the same file. A value written to one of them alone would still be caught.
        EXPECT_EQ(defaults.storedSnapshot(), before);
        EXPECT_EQ(UserDefaults(defaults.filePath()).storedSnapshot(), before);
        // The schedules are stored as soon as the user agrees, before the file is judged, so that
        // one call is expected even for a refused file. None of the three refreshes may follow it.
        EXPECT_EQ(calls, QStringList{u"saveSchedules"_s}) << "nothing to refresh";
        ASSERT_EQ(alerts.asked.size(), 2) << "the question, then why nothing was imported";
        // The file name is fixed here, so a caller has to have chosen a file called
        // "import.plist". The test with "broken.plist" makes its own checks for this reason.
        EXPECT_TRUE(alerts.asked.at(1).text.startsWith(u"Nothing was imported from \"import.plist\""_s))
            << alerts.asked.at(1).text.toStdString();
        EXPECT_FALSE(lines.isEmpty());
    }

    // Stores two presets, one effect, one schedule and three hot keys. "modifier" and
    // "broadcastAddress" are there as well because no export may contain them: they are missing
    // from the expected keys even with all options on. A hot key set to "none" is still a stored
    // entry and is exported.
    void storeEverything()
    {
        defaults.setValue(u"presets"_s, storedPresets());
        defaults.setValue(u"effects"_s, storedEffects());
        defaults.setValue(u"Orbisan actions"_s, storedSchedules());
        defaults.setValue(u"f1clip"_s, u"Turn all on"_s);
        defaults.setValue(u"f13clip"_s, u"Evening"_s);
        defaults.setValue(u"f5clip"_s, u"none"_s);
        defaults.setValue(u"modifier"_s, u"alt"_s);
        defaults.setValue(u"broadcastAddress"_s, u"127.0.0.255"_s);
    }

    // Writes `root` to `name` in the folder and chooses it for the next import.
    void chooseImport(const PlistValue &root, const QString &name = u"import.plist"_s, bool binary = false)
    {
        // The file type in the name plays no part in the choice of format, so a binary list can be
        // written under the same name as an XML one. The picker gets the path last, once the file
        // is in place. A failed ASSERT leaves just this helper, not the test that called it.
        const QByteArray bytes = binary ? PlistFile::toBinary(root) : PlistFile::toXml(root);
        ASSERT_FALSE(bytes.isEmpty());
        ASSERT_TRUE(PlistFile::writeFileAtomically(path(name), bytes));
        picker.importPath = path(name);
    }

    // The order of these members matters. The store builds its path from `dir`, and `transfer` is
    // given the store, the alerts and the window, so those come before it. The picker comes after
    // `transfer` and is therefore handed over in the constructor's body.
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(u"config/Glowmere.plist"_s)};
    RecordingAlerts alerts;
    QWidget window;
    SettingsTransfer transfer{defaults, alerts, &window};
    ScriptedPicker picker;
    QStringList calls;
};

// In the order the import must call them. Tests compare the whole of `calls` with "saveSchedules"
// followed by this list, so a swapped, missing or repeated call fails.
const QStringList refreshes{u"populatePresetPullDown"_s, u"reloadSchedules"_s, u"registerHotKeys"_s};

// ---- export ----

struct ExportCase
{
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores and
    // must be unique within the suite.
    const char *name;
    bool presets, effects, schedules, hotkeys;
    // The keys the file must hold, no more and no fewer. Their order is free because the test
    // sorts both sides.
    QStringList keys;
};

class SettingsExportOptionsTest : public SettingsTransferTest, public ::testing::WithParamInterface<ExportCase>
{
};

TEST_P(SettingsExportOptionsTest, WritesExactlyTheStoredEntriesWhoseOptionIsOn)
{
    storeEverything();
    const ExportCase &c = GetParam();
    defaults.setValue(u"exportPresets"_s, c.presets);
    defaults.setValue(u"exportEffects"_s, c.effects);
    defaults.setValue(u"exportSchedules"_s, c.schedules);
    defaults.setValue(u"exportHotkeys"_s, c.hotkeys);
    // The folder "out" does not exist yet, so the export also has to create it.
    picker.exportPath = path(u"out/settings.plist"_s);

    ASSERT_TRUE(transfer.exportSettings());
    EXPECT_EQ(picker.suggested, u"settings.plist"_s);

    QFile file(*picker.exportPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("<?xml")) << "an XML property list";
    // Reading the file back with a separate reader keeps a mistake shared by PlistFile's own
    // writer and reader from cancelling itself out.
    const std::optional<QJsonDocument> read = IndependentPlistReader::readWithPlistlib(bytes, true);
    ASSERT_TRUE(read.has_value());
    const QJsonObject root = read->object();
    QStringList keys = root.keys();
    QStringList expected = c.keys;
    keys.sort();
    expected.sort();
    // Comparing whole lists finds extra keys as well as missing ones. With all options off both
    // lists are empty and the loop below does nothing, so this is the check that counts.
    EXPECT_EQ(keys, expected);
    for (const QString &key : expected)
        EXPECT_EQ(root.value(key), asJson(defaults.storedValue(key))) << key.toStdString();
}

// The hot keys storeEverything stores. A key added there has to be added here too, or the cases
// with hot keys on will fail.
const QStringList allHotKeys{u"f1clip"_s, u"f13clip"_s, u"f5clip"_s};

// The last argument names each case, giving for example
// Options/SettingsExportOptionsTest.WritesExactlyTheStoredEntriesWhoseOptionIsOn/AllOn.
// "HotKeysWithoutSchedules" shows that hot keys follow their own option and not that of the
// schedules.
INSTANTIATE_TEST_SUITE_P(
    Options, SettingsExportOptionsTest,
    ::testing::Values(
        ExportCase{"AllOn", true, true, true, true,
                   QStringList{u"presets"_s, u"effects"_s, u"Orbisan actions"_s} + allHotKeys},
        ExportCase{"HotKeysWithoutSchedules", true, true, false, true,
                   QStringList{u"presets"_s, u"effects"_s} + allHotKeys},
        ExportCase{"PresetsOnly", true, false, false, false, {u"presets"_s}},
        ExportCase{"EffectsAndSchedules", false, true, true, false, {u"effects"_s, u"Orbisan actions"_s}},
        ExportCase{"AllOff", false, false, false, false, {}}),
    [](const ::testing::TestParamInfo<ExportCase> &param) { return std::string(param.param.name); });

TEST_F(SettingsTransferTest, ExportWithNothingStoredIsAnEmptyDictionary)
{
    picker.exportPath = path(u"empty"_s); // typed without the file type, which is added
    ASSERT_TRUE(transfer.exportSettings());
    EXPECT_EQ(calls, QStringList{u"saveSchedules"_s}) << "the schedules on show are stored first";
    const PlistReadResult read = PlistFile::readFile(path(u"empty.plist"_s));
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_TRUE(read.value.isDict());
    // The fixture has registered fallback values, yet the file is empty: an export takes stored
    // entries and never writes a fallback out as if the user had chosen it.
    EXPECT_TRUE(read.value.toDict().isEmpty());
}

TEST_F(SettingsTransferTest, ExportIntoAFolderThatCannotBeWrittenIsToldInAnAlert)
{
    storeEverything();
    const QString folder = path(u"locked"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    // Reading and entering stay allowed while writing is taken away, so the export fails at
    // creating its file and not at finding the folder.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    // The superuser writes into any folder whatever its mode; /proc takes no new file
    // from anyone.
    QFile probe(folder + u"/probe"_s);
    // If the probe opens, the mode did not hold this user back and the target moves to
    // /proc/glowmere-export/settings.plist, where not even the folder can be made. Otherwise the
    // target is settings.plist in the locked folder.
    const QString target =
        (probe.open(QIODevice::WriteOnly) ? u"/proc/glowmere-export"_s : folder) + u"/settings.plist"_s;
    // Takes away the file a successful probe has left. After a failed open there is nothing to
    // delete and the call has no effect.
    probe.remove();
    picker.exportPath = target;

    StderrCapture log;
    EXPECT_FALSE(transfer.exportSettings());
    const QString lines = log.text();
    // Write permission comes back before the first ASSERT, which could leave the test early. The
    // temporary folder needs it to delete anything left inside.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(lines.contains(u"Unsuccessful exporting data to file://"_s + target)) << lines.toStdString();
    // An export asks no question first, so its one alert is the failure itself. A refused import
    // has two, and the reason is the second.
    ASSERT_EQ(alerts.asked.size(), 1);
    EXPECT_EQ(alerts.asked.at(0).title, u"Export Settings"_s);
    EXPECT_TRUE(alerts.asked.at(0).text.contains(u"settings.plist"_s));
}

TEST_F(SettingsTransferTest, CancelledExportWritesNothing)
{
    storeEverything();
    Log::setVerbosity(2); // a cancel is told from "Detailed" on
    StderrCapture log;
    EXPECT_FALSE(transfer.exportSettings());
    // The verbosity belongs to Log and not to the fixture, so it would carry over into later tests
    // if it were not put back.
    Log::setVerbosity(0);
    EXPECT_TRUE(log.text().contains(u"button wasn't the first one, was 0"_s));
    EXPECT_TRUE(alerts.asked.isEmpty());
}

// ---- import ----

TEST_F(SettingsTransferTest, ImportOfAnExportRestoresItAfterStoringTheSchedulesAndRefreshesEverything)
{
    // Both rounds share one fixture, so each stores everything again and clears the recorded calls
    // and alerts. Without that the second round would count those of the first.
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "XML");
        storeEverything();
        // Taken before the store is changed below, and with the export options at their registered
        // values, which are all on. It serves both as the file's content and as the expected
        // result.
        const PlistDict exported = SettingsFile::exportedSettings(defaults);
        // The three changes differ in kind: a list with other content, an entry that is gone and a
        // changed text. The import has to replace, add and overwrite to bring the old state back.
        defaults.setValue(u"presets"_s, listOf({PresetTest::presetOf(u"Other"_s, {})}));
        defaults.removeValue(u"effects"_s);
        defaults.setValue(u"f1clip"_s, u"Turn all off"_s);
        chooseImport(exported, u"import.plist"_s, binary);
        calls.clear();
        alerts.asked.clear();

        ASSERT_TRUE(transfer.importSettings());

        ASSERT_EQ(alerts.asked.size(), 1);
        EXPECT_EQ(alerts.asked.at(0),
                  (RecordingAlerts::Alert{u"Import Settings"_s,
                                          u"Are you sure you want to import the data contained in the chosen file, "
                                          "replacing presets, schedules, effects and some settings?"_s,
                                          {u"OK"_s, u"Cancel"_s},
                                          1}));
        EXPECT_EQ(calls, QStringList{u"saveSchedules"_s} + refreshes);
        // What reached the file, read by a store of its own.
        const UserDefaults reopened(defaults.filePath());
        for (const QString &key : exported.keys())
            EXPECT_EQ(reopened.storedValue(key), exported.value(key)) << key.toStdString();
        // Guards the order of the presets by a fixed value, independent of the exported dictionary
        // the loop compares with.
        EXPECT_EQ(reopened.storedValue(u"presets"_s).toArray().at(1).toDict().string(u"name"_s), u"Evening"_s);
    }
}

TEST_F(SettingsTransferTest, FilesThatAreNotPropertyListsByNameAreNotImported)
{
    // The content is a proper property list each time, so the name alone decides. The match is
    // exact in case, and ".plist" has to be the end: "settings.PLIST" and "settings.plist.bak"
    // both fail.
    for (const QString &name : {u"settings.PLIST"_s, u"settings.txt"_s, u"settings"_s, u"settings.plist.bak"_s}) {
        SCOPED_TRACE(name.toStdString());
        chooseImport(record({{u"verbosity"_s, 1}}), name);
        EXPECT_FALSE(transfer.importSettings());
        EXPECT_TRUE(alerts.asked.isEmpty()) << "not even asked";
        EXPECT_TRUE(calls.isEmpty());
        EXPECT_FALSE(defaults.isStored(u"verbosity"_s));
    }
}

TEST_F(SettingsTransferTest, CancellingTheDialogOrTheAlertChangesNothing)
{
    // No path is set on the picker yet, so this import ends at the file dialog, before the
    // question is asked.
    EXPECT_FALSE(transfer.importSettings());
    EXPECT_TRUE(alerts.asked.isEmpty());

    chooseImport(record({{u"verbosity"_s, 1}}));
    // Answer 1 is the second button, "Cancel", and the log line below repeats that number. A
    // cancelled file dialog is logged with 0 instead.
    alerts.answers = {1};
    Log::setVerbosity(2);
    StderrCapture log;
    EXPECT_FALSE(transfer.importSettings());
    Log::setVerbosity(0);
    EXPECT_TRUE(log.text().contains(u"button wasn't the first one, was 1"_s));
    EXPECT_TRUE(calls.isEmpty()) << "the schedules are stored only once the user agreed";
    EXPECT_FALSE(defaults.isStored(u"verbosity"_s));
}

TEST_F(SettingsTransferTest, UnknownAndHostileKeysAreLoggedAndLeftOutWhileTheRestIsImported)
{
    // Stored beforehand so that the file's other address would show as a change. The remaining
    // unwanted keys are not stored, and for them it is enough that they stay so.
    defaults.setValue(u"broadcastAddress"_s, u"127.0.0.255"_s);
    // Written as a binary list because one key contains an escape character, which XML 1.0 cannot
    // hold.
    chooseImport(record({{u"presets"_s, storedPresets()},
                         {u"exportEffects"_s, false},
                         {u"heartbeatSpeed"_s, 2.0},
                         {u"hideDockIcon"_s, true},
                         {u"broadcastAddress"_s, u"255.255.255.255"_s},
                         {u"manualIPAddresses"_s, u"192.168.1.20"_s},
                         {u"sunriseSunsetHost"_s, u"example.org"_s},
                         {u"updateSigningKey"_s, u"AAAA"_s},
                         {u"modifier"_s, u"command"_s},
                         {u"bad\nkey\x1b[2J"_s, 1}}),
                 u"import.plist"_s, true);

    StderrCapture log;
    ASSERT_TRUE(transfer.importSettings());
    const QString lines = log.text();

    EXPECT_EQ(defaults.storedValue(u"presets"_s), PlistValue(storedPresets()));
    // The registered value is on, so reading false here proves that the file's value was taken.
    EXPECT_FALSE(defaults.boolForKey(u"exportEffects"_s));
    EXPECT_EQ(defaults.doubleForKey(u"heartbeatSpeed"_s), 2.0);
    EXPECT_TRUE(defaults.boolForKey(u"hideDockIcon"_s));
    EXPECT_EQ(defaults.stringForKey(u"broadcastAddress"_s), u"127.0.0.255"_s);
    for (const QString &key : {u"manualIPAddresses"_s, u"sunriseSunsetHost"_s, u"updateSigningKey"_s, u"modifier"_s}) {
        EXPECT_FALSE(defaults.isStored(key)) << key.toStdString();
        EXPECT_TRUE(lines.contains(u"\"%1\" left out"_s.arg(key))) << lines.toStdString();
    }
    // The line feed and the escape character each become one question mark, and the printable
    // "[2J" after the escape stays as it is.
    EXPECT_TRUE(lines.contains(u"\"bad?key?[2J\" left out"_s)) << "control characters never reach the log";
    EXPECT_EQ(calls, QStringList{u"saveSchedules"_s} + refreshes);
}

struct RefusedCase
{
    const char *name;
    PlistValue root;
};

class SettingsImportRefusedTest : public SettingsTransferTest, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(SettingsImportRefusedTest, NothingOfTheFileIsStored)
{
    storeEverything();
    const PlistDict before = defaults.storedSnapshot();
    chooseImport(GetParam().root);
    expectRefused(before);
}

TEST_F(SettingsTransferTest, BinaryFileWithTextTheSettingsFileCannotHoldIsRefused)
{
    storeEverything();
    const PlistDict before = defaults.storedSnapshot();
    // The numbers given to `dict` are positions in `objects`: keys 1 and 3, values 2 and 4. So
    // "verbosity" goes with the integer 1, and "f2clip" with the text that has a zero character in
    // it. The explicit length 3 keeps that text from ending at the zero.
    BinaryPlistBuilder list; // {"verbosity": 1, "f2clip": "a\0b"}
    list.objects = {list.dict({1, 3}, {2, 4}), BinaryPlistBuilder::ascii("verbosity"), BinaryPlistBuilder::integer(1),
                    BinaryPlistBuilder::ascii("f2clip"), BinaryPlistBuilder::ascii(QByteArray("a\0b", 3))};
    QFile file(path(u"import.plist"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(list.build());
    file.close();
    picker.importPath = file.fileName();
    expectRefused(before);
}

// A file of good settings with one bad entry.
PlistDict goodWith(const QString &key, const PlistValue &value)
{
    PlistDict root = record({{u"verbosity"_s, 1}, {u"f1clip"_s, u"Turn all off"_s}, {u"effects"_s, storedEffects()}});
    root.insert(key, value);
    return root;
}

// The bad entry comes third, after two good presets, so looking at the first element alone would
// not find it.
PlistArray presetsWith(const PlistValue &bad)
{
    PlistArray presets = storedPresets();
    presets.append(bad);
    return presets;
}

// Changes nothing but the nodes of an otherwise good effect, so a refusal can come only from the
// node.
PlistArray effectWithNode(const PlistValue &node)
{
    PlistDict effect = storedEffects().at(0).toDict();
    effect.insert(u"nodes"_s, listOf({node}));
    return listOf({effect});
}

PlistArray scheduleWith(const QString &key, const PlistValue &value)
{
    PlistDict schedule = storedSchedules().at(0).toDict();
    schedule.insert(key, value);
    return listOf({schedule});
}

// The first three files hold nothing to import: a list as root, even one wrapping good presets, no
// entries, or unknown keys alone. An unknown key beside good entries is merely left out, as the
// test above shows. From "PresetNotADictionary" on, one value of the wrong kind refuses the whole
// file.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsImportRefusedTest,
    ::testing::Values(
        RefusedCase{"RootIsAnArray", listOf({record({{u"presets"_s, storedPresets()}})})},
        RefusedCase{"EmptyDictionary", PlistDict()},
        RefusedCase{"OnlyUnknownKeys", record({{u"broadcastAddress"_s, u"255.255.255.255"_s}})},
        RefusedCase{"PresetNotADictionary", goodWith(u"presets"_s, presetsWith(u"Morning"_s))},
        RefusedCase{"PresetNameAList", goodWith(u"presets"_s, presetsWith(record({{u"name"_s, listOf({1})}})))},
        RefusedCase{"PresetStripNotADictionary",
                    goodWith(u"presets"_s, presetsWith(record({{u"strips"_s, listOf({u"lamp"_s})}})))},
        RefusedCase{"PresetsADictionary", goodWith(u"presets"_s, record({{u"name"_s, u"x"_s}}))},
        RefusedCase{"EffectNodeColourText", goodWith(u"effects"_s, effectWithNode(record({{u"colour"_s, u"red"_s}})))},
        RefusedCase{"EffectNodesText", goodWith(u"effects"_s, listOf({record({{u"nodes"_s, u"none"_s}})}))},
        RefusedCase{"EffectCycleNotANumber",
                    goodWith(u"effects"_s, listOf({record({{u"cyclelength"_s, u"long"_s}})}))},
        RefusedCase{"ScheduleTimeAList", goodWith(u"Orbisan actions"_s, scheduleWith(u"ontime"_s, listOf({7})))},
        RefusedCase{"ScheduleBridgeText", goodWith(u"Orbisan actions"_s, scheduleWith(u"bridgeID"_s, u"b"_s))},
        RefusedCase{"HotKeyANumber", goodWith(u"f13clip"_s, 3)},
        RefusedCase{"PreferenceOfTheWrongKind", goodWith(u"heartbeatSpeed"_s, u"fast"_s)}),
    [](const ::testing::TestParamInfo<RefusedCase> &param) { return std::string(param.param.name); });

TEST_F(SettingsTransferTest, MorePresetsThanTheMenusCanListAreRefusedWithTheLimitAndWhy)
{
    const auto filePresets = [](qsizetype count) {
        PlistArray presets;
        for (qsizetype i = 0; i < count; ++i)
            presets.append(PresetTest::presetOf(u"P%1"_s.arg(i), PlistArray()));
        return presets;
    };
    storeEverything();
    const PlistDict before = defaults.storedSnapshot();
    // One above the limit, 10001, must be refused, and exactly 10000 is accepted further down. The
    // refusal has to come first, because expectRefused allows a single recorded call and the
    // accepted import adds the refreshes.
    chooseImport(record({{u"presets"_s, filePresets(SettingsFile::maximumImportedPresets + 1)}}));
    expectRefused(before);
    EXPECT_TRUE(alerts.asked.at(1).text.contains(
        u"it holds 10001 presets, and at most 10000 can be imported: the preset menus are filled anew"_s))
        << alerts.asked.at(1).text.toStdString();

    alerts.asked.clear();
    chooseImport(record({{u"presets"_s, filePresets(SettingsFile::maximumImportedPresets)}}));
    EXPECT_TRUE(transfer.importSettings());
    EXPECT_EQ(defaults.arrayForKey(u"presets"_s).size(), SettingsFile::maximumImportedPresets);
}

TEST_F(SettingsTransferTest, UnreadableFileIsRefusedWithTheReason)
{
    QFile file(path(u"broken.plist"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The text stops right after a key, with no value and no closing tags, so it cannot be parsed
    // although its name is right.
    file.write("<?xml version=\"1.0\"?><plist><dict><key>presets</key>");
    file.close();
    picker.importPath = file.fileName();

    StderrCapture log;
    EXPECT_FALSE(transfer.importSettings());
    EXPECT_TRUE(log.text().contains(u"there are no settings within the chosen file"_s));
    // The question is asked before the file is read, so even a broken file gets it first and the
    // reason second.
    ASSERT_EQ(alerts.asked.size(), 2);
    EXPECT_TRUE(alerts.asked.at(1).text.startsWith(u"Nothing was imported from \"broken.plist\""_s));
    EXPECT_FALSE(defaults.isStored(u"presets"_s));
}

// ---- in the assembled application ----

// The application as a whole, on loopback, with its alerts and file dialogs replaced;
// the test starts it once it has stored what it needs.
struct AssembledApplication
{
    AssembledApplication()
    {
        defaults.setValue(u"automaticUpdateCheck"_s, false); // the launch check would leave this machine
        EngineRoom::Options options;
        options.broadcastAddress = u"127.0.0.255"_s;
        application = std::make_unique<MainInterface>(defaults, options);
        application->setAlertPresenter(&alerts);
        application->settingsTransfer().setPicker(&picker);
    }

    // The application is declared last and so is destroyed first, while the store, alerts and
    // picker it was given still exist.
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(u"Glowmere/Glowmere.plist"_s)};
    RecordingAlerts alerts;
    ScriptedPicker picker;
    std::unique_ptr<MainInterface> application;
};

TEST(SettingsImportInTheApplication, StoresTheEditedSchedulesFirstAndRefreshesWhatShowsTheImport)
{
    AssembledApplication assembled;
    QTemporaryDir &dir = assembled.dir;
    UserDefaults &defaults = assembled.defaults;
    ScriptedPicker &picker = assembled.picker;
    MainInterface &glowmere = *assembled.application;
    glowmere.start();

    // A schedule made just now, not yet stored, survives an import without schedules.
    ScheduleManager &schedules = glowmere.scheduleManager();
    std::shared_ptr<Action> edited = schedules.list().newAction();
    edited->setObjectForKey(u"Edited"_s, u"name"_s);
    // The action is now in the list on show but not in the store. It can reach the store only if
    // the import has the schedules saved first.
    schedules.list().addAction(edited);
    const QString file = dir.filePath(u"settings.plist"_s);
    ASSERT_TRUE(PlistFile::writeFileAtomically(
        file, PlistFile::toXml(record({{u"presets"_s, storedPresets()}, {u"f1clip"_s, u"Evening"_s}}))));
    picker.importPath = file;
    ASSERT_TRUE(glowmere.settingsTransfer().importSettings());
    EXPECT_EQ(defaults.storedValue(u"Orbisan actions"_s).toArray().at(0).toDict().string(u"name"_s), u"Edited"_s);
    EXPECT_EQ(glowmere.presets().managementWindow().model()->rowCount(), 2);
    // The pop-up can show "Evening" only if it lists the imported presets and also follows the
    // imported hot key.
    EXPECT_EQ(glowmere.preferences().hotKeyPopUps().at(0)->currentText(), u"Evening"_s);

    // A file with schedules and effects replaces both lists on show.
    ASSERT_TRUE(PlistFile::writeFileAtomically(
        file, PlistFile::toXml(record({{u"Orbisan actions"_s, storedSchedules()}, {u"effects"_s, storedEffects()}}))));
    ASSERT_TRUE(glowmere.settingsTransfer().importSettings());
    // "Edited" is gone: it was saved once more before the import, then replaced by the file's
    // single schedule when the list was loaded again.
    ASSERT_EQ(schedules.list().collection().size(), 1);
    EXPECT_EQ(schedules.list().collection().at(0)->objectForKey(u"name"_s).toString(), u"Wake"_s);
    EXPECT_EQ(schedules.window().tableModel()->rowCount(), 1);
    EXPECT_EQ(glowmere.effectsManager().tableView()->model()->rowCount(), 1);
}

TEST(SettingsImportInTheApplication, ExportImportAndQuitStoreTheSchedulesTheWindowShowsAndNoBlankOne)
{
    AssembledApplication assembled;
    QTemporaryDir &dir = assembled.dir;
    UserDefaults &defaults = assembled.defaults;
    RecordingAlerts &alerts = assembled.alerts;
    ScriptedPicker &picker = assembled.picker;
    MainInterface &glowmere = *assembled.application;
    // Stored before start(), so that the application loads both schedules into its list.
    defaults.setValue(u"Orbisan actions"_s,
                      listOf({record({{u"name"_s, u"Wake"_s}, {u"action"_s, 1}, {u"ontime"_s, u"07:00"_s}}),
                              record({{u"name"_s, u"Sleep"_s}, {u"action"_s, 2}, {u"offtime"_s, u"23:00"_s}})}));
    glowmere.start();
    ScheduleManager &schedules = glowmere.scheduleManager();
    schedules.setAlerts(&alerts);
    // Opens the settings file anew on each call, so it reports what has been written and not what
    // the running application holds in memory.
    const auto storedNames = [&defaults] {
        QStringList names;
        const PlistArray stored = UserDefaults(defaults.filePath()).storedValue(u"Orbisan actions"_s).toArray();
        for (const PlistValue &entry : stored.values())
            names << entry.toDict().string(u"name"_s);
        return names;
    };

    // A schedule deleted in the list is not in an export made next.
    schedules.window().tableView()->selectRow(1);
    alerts.answers = {0};
    schedules.deleteSchedule();
    picker.exportPath = dir.filePath(u"export.plist"_s);
    ASSERT_TRUE(glowmere.settingsTransfer().exportSettings());
    const PlistReadResult exported = PlistFile::readFile(dir.filePath(u"export.plist"_s));
    ASSERT_TRUE(exported.ok());
    const PlistArray exportedSchedules = exported.value.toDict().value(u"Orbisan actions"_s).toArray();
    ASSERT_EQ(exportedSchedules.size(), 1);
    EXPECT_EQ(exportedSchedules.at(0).toDict().string(u"name"_s), u"Wake"_s);

    // A new schedule's editor open during an import, then during quitting: no blank
    // schedule is stored either time.
    schedules.create();
    const QString file = dir.filePath(u"presets.plist"_s);
    ASSERT_TRUE(PlistFile::writeFileAtomically(file, PlistFile::toXml(record({{u"presets"_s, storedPresets()}}))));
    picker.importPath = file;
    ASSERT_TRUE(glowmere.settingsTransfer().importSettings());
    EXPECT_EQ(storedNames(), QStringList{u"Wake"_s});
    // The blank schedule is missing from the list as well as from the store, so the import has
    // also reloaded the list.
    EXPECT_EQ(schedules.list().collection().size(), 1);

    schedules.create();
    // Replaces the last step of quitting with nothing, since really ending the process would end
    // the test run with it.
    glowmere.shell().setTerminate([] {});
    glowmere.shell().quit();
    EXPECT_EQ(storedNames(), QStringList{u"Wake"_s});
}

// ---- preferences page ----

TEST_F(SettingsTransferTest, PreferencesPageBindsTheOptionsAndItsExportButtonClosesTheWindowFirst)
{
    DefaultsBindings bindings(defaults);
    QWidget preferences;
    auto *column = new QVBoxLayout(&preferences);
    QWidget *page = transfer.makePreferencesPage(bindings);
    column->addWidget(page);
    // Puts the current values into the boxes. Nothing is stored yet, so the four ticks come from
    // the registered values.
    bindings.reload();
    for (const QString &key : {u"exportPresets"_s, u"exportEffects"_s, u"exportSchedules"_s, u"exportHotkeys"_s}) {
        auto *box = page->findChild<QCheckBox *>(key);
        ASSERT_NE(box, nullptr) << key.toStdString();
        EXPECT_TRUE(box->isChecked()) << key.toStdString();
    }
    // The click reaches the store through the binding at once, with no separate step to apply it.
    page->findChild<QCheckBox *>(u"exportSchedules"_s)->click();
    EXPECT_FALSE(defaults.boolForKey(u"exportSchedules"_s));

    preferences.show();
    picker.exportPath = path(u"settings.plist"_s);
    // click() returns after the window has been closed but before the export has run. The export
    // waits in the event queue until processEvents() below, which is why the file is looked for
    // twice.
    page->findChild<QPushButton *>(u"exportButton"_s)->click();
    EXPECT_FALSE(preferences.isVisible());
    EXPECT_FALSE(QFile::exists(*picker.exportPath)) << "after the click's event, not within it";
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFile::exists(*picker.exportPath));
}

} // namespace
