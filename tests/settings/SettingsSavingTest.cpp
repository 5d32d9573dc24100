// Saving the settings in the assembled application: one write for each thing the user
// does, and, when the settings folder cannot be written, an alert naming the file and
// the reason for each save the user asked for, with nothing said to have worked. And
// what an import stores reaches every list that shows what it replaced.
#include "app/MainInterface.h"
#include "effects/LightingEffectManager.h"
#include "foundation/PlistFile.h"
#include "foundation/UserDefaults.h"
#include "hotkeys/HotKeyController.h"
#include "panel/LayoutManager.h"
#include "presets/PresetController.h"
#include "presets/PresetManagementWindow.h"
#include "presets/PresetMenus.h"
#include "presets/PresetRecord.h"
#include "presets/PresetTableModel.h"
#include "schedules/Action.h"
#include "schedules/ScheduleEditorView.h"
#include "schedules/ScheduleManager.h"
#include "settings/PreferencesWindow.h"
#include "settings/SettingsTransfer.h"
#include "tests/presets/PresetTestSupport.h"
#include "tests/settings/ScriptedPicker.h"
#include "tests/support/PlistRecord.h"
#include "tests/support/RecordingAlerts.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The broadcast address lies in the loopback range, so what the engine broadcasts stays on this
// machine.
EngineRoom::Options loopbackOptions()
{
    EngineRoom::Options options;
    options.broadcastAddress = u"127.0.0.255"_s;
    return options;
}

// Runs the whole application on a temporary settings file. The application is declared last and
// therefore destroyed first, while the settings, the alert recorder and the picker it was given
// still exist.
class SettingsSavingTest : public ::testing::Test
{
protected:
    SettingsSavingTest()
    {
        // The launch check would leave this machine.
        defaults.setValue(u"automaticUpdateCheck"_s, false);
        // The application is held in an optional so that it can be built here, after the update
        // check has been turned off. The recorder and the picker are set before start, so an alert
        // raised during the start is recorded too.
        glowmere.emplace(defaults, loopbackOptions());
        glowmere->setAlertPresenter(&alerts);
        glowmere->settingsTransfer().setPicker(&picker);
        glowmere->start();
    }

    QString folder() const { return dir.filePath(u"Glowmere"_s); }
    QString settingsFile() const { return dir.filePath(u"Glowmere/Glowmere.plist"_s); }

    // From here on nothing can be written into the settings folder: a file takes its
    // place (a permission would not stop the root of the tests' namespace).
    void blockTheFolder() const
    {
        // This removes the settings file along with its folder. The plain file then created under
        // the folder's name makes every later attempt to create the folder fail.
        ASSERT_TRUE(QDir(folder()).removeRecursively());
        QFile blocker(folder());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

    bool alertsBecome(qsizetype count) const
    {
        // Waits for at least the given number, then demands exactly that number: if three are
        // expected and four have arrived, the answer is false. The count is of all alerts since
        // the start, not of new ones.
        return QTest::qWaitFor([&] { return alerts.asked.size() >= count; }, 5000) && alerts.asked.size() == count;
    }

    QTemporaryDir dir;
    // Its path is built from dir, so dir has to be declared before it.
    UserDefaults defaults{settingsFile()};
    RecordingAlerts alerts;
    ScriptedPicker picker;
    std::optional<MainInterface> glowmere;
};

TEST_F(SettingsSavingTest, EachPresetChangeIsOneWrite)
{
    PresetController &presets = glowmere->presets();
    QComboBox *f3 = glowmere->preferences().hotKeyPopUps().at(2);
    // Measures an action by the difference in the save counter, so writes made during the start or
    // by earlier steps do not count.
    const auto writesBy = [&](const std::function<void()> &action) {
        const quint64 before = defaults.saveCount();
        action();
        return defaults.saveCount() - before;
    };

    EXPECT_EQ(writesBy([&] { presets.savePreset(u"Evening"_s); }), 1u);
    EXPECT_EQ(writesBy([&] {
                  // The preset saved just above must already be in this pop-up, or findText gives
                  // -1 and nothing is chosen. The activated signal is emitted by hand because
                  // setting the index does not send it.
                  f3->setCurrentIndex(f3->findText(u"Evening"_s));
                  Q_EMIT f3->activated(f3->currentIndex());
              }),
              1u);
    // The rename reaches the hot key's setting in the same write.
    EXPECT_EQ(writesBy([&] { presets.setPresetName(0, u"Night"_s); }), 1u);
    // The setting holds the preset's name, not its position, so without this update the hot key
    // would still name "Evening", which no longer exists.
    EXPECT_EQ(defaults.stringForKey(PresetMenus::hotKeySettingKeys().at(2)), u"Night"_s);
    EXPECT_EQ(writesBy([&] { presets.setPresetTransition(0, u"2"_s); }), 1u);
    EXPECT_EQ(writesBy([&] { presets.savePreset(u"Dusk"_s); }), 1u);
    // Nothing changed: nothing written.
    EXPECT_EQ(writesBy([&] { glowmere->hotKeys().saveHotKeyPreferences(); }), 0u);
    // The rename changed the first preset in place, so "Night" and "Dusk" are the two left.
    EXPECT_EQ(PresetRecord::presetList(defaults).size(), 2);
}

TEST_F(SettingsSavingTest, AFolderThatCannotBeWrittenIsToldAtEverySaveTheUserAskedFor)
{
    const QString file = dir.filePath(u"settings.plist"_s);
    PlistArray imported;
    imported.append(PresetTest::presetOf(u"Imported"_s, PlistArray()));
    // The file to import lies beside the settings folder, not in it, so it can still be read once
    // the folder is blocked.
    ASSERT_TRUE(PlistFile::writeFileAtomically(file, PlistFile::toXml(record({{PresetRecord::presetsKey, imported}}))));
    picker.importPath = file;
    blockTheFolder();
    // Takes a position in the list of alerts, which is one less than the count just waited for.
    const auto toldOfTheFolder = [&](qsizetype at) {
        const RecordingAlerts::Alert &alert = alerts.asked.at(at);
        EXPECT_EQ(alert.title, u"Your settings could not be saved"_s);
        EXPECT_TRUE(alert.text.contains(settingsFile())) << alert.text.toStdString();
        EXPECT_TRUE(alert.text.contains(u"cannot create the folder"_s)) << alert.text.toStdString();
    };

    // The import asks first, then is told it could not be kept, and answers so.
    EXPECT_FALSE(glowmere->settingsTransfer().importSettings());
    ASSERT_TRUE(alertsBecome(2));
    EXPECT_EQ(alerts.asked.at(0).title, u"Import Settings"_s);
    toldOfTheFolder(1);

    glowmere->presets().savePreset(u"Evening"_s);
    ASSERT_TRUE(alertsBecome(3));
    toldOfTheFolder(2);

    ScheduleManager &schedules = glowmere->scheduleManager();
    schedules.create();
    schedules.editor().editorView()->controls().name->setText(u"Wake"_s);
    // Closing the editor is what saves the new schedule. The editor may close even though the save
    // fails; the user learns of it from the fourth alert.
    EXPECT_TRUE(schedules.editor().popoverShouldClose());
    ASSERT_TRUE(alertsBecome(4));
    toldOfTheFolder(3);
    // A direct save reports the failure through its result as well.
    EXPECT_FALSE(schedules.list().saveActions());

    // Once the folder can be written again, the next change saves all of it.
    ASSERT_TRUE(QFile::remove(folder()));
    EXPECT_TRUE(defaults.setValue(u"badgeIcon"_s, true));
    const PlistDict saved = PlistFile::readFile(settingsFile()).value.toDict();
    // The failed saves lost nothing in memory: the imported preset and "Evening" make two, and the
    // schedule "Wake" is there as well, all written by a change to an unrelated setting.
    EXPECT_EQ(saved.array(PresetRecord::presetsKey).size(), 2);
    EXPECT_EQ(saved.array(ScheduleListKey).size(), 1);
}

TEST_F(SettingsSavingTest, AnImportReachesEveryListThatShowsWhatItReplaced)
{
    // This preset exists only to be replaced, so the checks below can tell a refreshed list from
    // one that merely gained the imported entry.
    glowmere->presets().savePreset(u"Evening"_s);
    PlistArray presets;
    presets.append(PresetTest::presetOf(u"Imported"_s, PlistArray()));
    PlistArray effects;
    effects.append(record({{u"name"_s, u"Glow"_s}, {u"effectID"_s, u"20240101120000"_s}, {u"nodes"_s, PlistArray()}}));
    PlistArray schedules;
    schedules.append(record({{u"name"_s, u"Wake"_s}, {u"lamp"_s, u"group: All"_s}, {u"ontime"_s, u"07:00"_s}}));
    const QString file = dir.filePath(u"settings.plist"_s);
    ASSERT_TRUE(PlistFile::writeFileAtomically(
        file, PlistFile::toXml(record({{PresetRecord::presetsKey, presets},
                                       {u"effects"_s, effects},
                                       {ScheduleListKey, schedules},
                                       {PresetMenus::hotKeySettingKeys().at(2), u"Imported"_s}}))));
    picker.importPath = file;
    ScheduleList &list = glowmere->scheduleManager().list();
    // The spy is attached before the import, as it counts only signals sent after it was made.
    QSignalSpy reloads(&list, &ScheduleList::aboutToReload);

    ASSERT_TRUE(glowmere->settingsTransfer().importSettings());

    EXPECT_EQ(reloads.count(), 1) << "the schedules are replaced once";
    // The list was fetched before the import and is read again here, so the import has to refill
    // the same object and not put another in its place.
    ASSERT_EQ(list.collection().size(), 1);
    EXPECT_EQ(list.collection().first()->objectForKey(u"name"_s).toString(), u"Wake"_s);
    QComboBox *targets = glowmere->scheduleManager().editor().editorView()->controls().lampPopup;
    // The entries are matched by part of their text, as a target's text may hold more than the
    // preset's name. findText gives -1 for no match, hence the comparisons with 0.
    EXPECT_GE(targets->findText(u"Imported"_s, Qt::MatchContains), 0);
    EXPECT_LT(targets->findText(u"Evening"_s, Qt::MatchContains), 0);
    const PresetTableModel &presetTable = *glowmere->presets().managementWindow().model();
    ASSERT_EQ(presetTable.rowCount(), 1);
    EXPECT_EQ(presetTable.index(0, PresetTableModel::NameColumn).data().toString(), u"Imported"_s);
    const QAbstractItemModel &effectsTable = *glowmere->effectsManager().tableView()->model();
    ASSERT_EQ(effectsTable.rowCount(), 1);
    EXPECT_EQ(effectsTable.index(0, 0).data().toString(), u"Glow"_s);
    EXPECT_NE(PresetMenus::itemTitled(glowmere->presets().menus().presetPullDown(), u"Imported"_s), nullptr);
    EXPECT_EQ(PresetMenus::itemTitled(glowmere->presets().menus().presetPullDown(), u"Evening"_s), nullptr);
    // The imported file also set the third hot key to "Imported", so its pop-up must have both the
    // new preset among its items and the new choice selected.
    EXPECT_EQ(glowmere->preferences().hotKeyPopUps().at(2)->currentText(), u"Imported"_s);
}

} // namespace
