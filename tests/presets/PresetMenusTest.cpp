// The preset menus and the management window, over presets stored in the settings:
// the items of each menu and their tags, rebuilds that do not double them, the stored
// choices restored, and renames, transitions and deletions from the table.
#include "engine/EngineRoom.h"
#include "foundation/UserDefaults.h"
#include "panel/ManualController.h"
#include "presets/PresetController.h"
#include "presets/PresetManagementWindow.h"
#include "presets/PresetMenus.h"
#include "presets/PresetRecord.h"
#include "presets/PresetSheet.h"
#include "presets/PresetTableModel.h"
#include "tests/presets/PresetTestSupport.h"
#include "tests/support/RecordingAlerts.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>

using namespace PresetTest;
using namespace Qt::StringLiterals;

namespace {

// Lists just the menu's own entries, in order: a submenu counts as one entry under its title, and
// the presets inside it do not appear.
QStringList titles(const QMenu *menu)
{
    QStringList list;
    for (const QAction *action : menu->actions())
        list.append(action->isSeparator() ? u"-"_s : action->text());
    return list;
}

// Gives the texts of a pop-up as the combo box stores them, so a name with an ampersand reads here
// exactly as it was entered.
QStringList items(const QComboBox *popUp)
{
    QStringList list;
    for (int i = 0; i < popUp->count(); ++i)
        list.append(popUp->itemText(i));
    return list;
}

// The widgets that other windows would supply belong to this fixture and are handed over as plain
// pointers. No menu is filled in SetUp: a test first stores its presets and choices, then calls
// populatePresetPullDown(), since the stored choices are restored during that call.
class PresetMenusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp and keeps the test body from running; TearDown still
        // runs, and resetting pointers that were never filled does nothing.
        ASSERT_TRUE(dir.isValid());
        // Each test has its own fixture object and with it its own directory, so no stored value
        // passes from one test to the next.
        defaults = std::make_unique<UserDefaults>(dir.filePath(u"defaults.plist"_s));
        engine = std::make_unique<EngineRoom>(*defaults);
        controller = std::make_unique<ManualController>(*engine, nullptr, *defaults);
        presets = std::make_unique<PresetController>(*controller, *engine, *defaults, alerts, nullptr);
        // The order of this list ties each pop-up to its setting: index k goes with
        // hotKeySettingKeys()[k]. The tests count on it, with index 0 for "f1clip", 8 for
        // "f13clip" and 14 for "f19clip".
        QList<QComboBox *> list;
        for (auto &popUp : hotKeys) {
            popUp = std::make_unique<QComboBox>();
            list.append(popUp.get());
        }
        menus().setHotKeyPopUps(list);
        menus().setSettingsPresetPullDown(&settingsPopUp);
        // One control serves as the settings pop-up and the sound trigger's.
        menus().setSoundTriggerPresetPopUp(&settingsPopUp);
        // The modifier pop-up gets its items here, while the other pop-ups start empty and are
        // filled by the rebuild.
        modifier.addItems({u"none"_s, u"control"_s, u"alt"_s, u"command"_s, u"shift"_s});
        menus().setModifierPopUp(&modifier);
    }

    // Members are destroyed in reverse order of declaration, so the pop-ups would go before the
    // preset controller that points at them. Resetting it first, and then the manual controller it
    // was built on, ends their use while the widgets still exist.
    void TearDown() override
    {
        presets.reset();
        controller.reset();
    }

    // Usable only between SetUp and TearDown, as it goes through the preset controller.
    PresetMenus &menus() const { return presets->menus(); }

    // Replaces the whole stored list with presets that hold no lamps. It does not rebuild the
    // menus itself, and names may repeat.
    void storeNames(const QStringList &names)
    {
        PlistArray list;
        for (const QString &name : names)
            list.append(presetOf(name, PlistArray()));
        PresetRecord::storePresetList(*defaults, list);
    }

    // The hot keys' side, as the hot-key window stores and renames its assignments.
    void installHotKeyHooks()
    {
        // Both hooks only report settings as a dictionary and write nothing themselves: the first
        // gives the choices now shown, the second the settings that have to take the new name.
        presets->setHotKeyHooks(
            [this] {
                PlistDict choices;
                // A pop-up without a selection is left out, so no empty title is reported for its
                // key.
                for (std::size_t key = 0; key < PresetMenus::HotKeyCount; ++key)
                    if (hotKeys[key]->currentIndex() >= 0)
                        choices.insert(PresetMenus::hotKeySettingKeys()[key], hotKeys[key]->currentText());
                return choices;
            },
            [this](const QString &oldName, const QString &newName) {
                PlistDict renamed;
                for (std::size_t key = 0; key < PresetMenus::HotKeyCount; ++key) {
                    const QString &setting = PresetMenus::hotKeySettingKeys()[key];
                    // The visible choice goes before the stored one, so a key chosen but not yet
                    // stored is renamed too. The stored title is consulted only where nothing is
                    // selected, as when it names a preset that is not in the list.
                    const QString assigned = hotKeys[key]->currentIndex() >= 0 ? hotKeys[key]->currentText()
                                                                                : defaults->stringForKey(setting);
                    if (assigned == oldName)
                        renamed.insert(setting, newName);
                }
                return renamed;
            });
    }

    // Declared first and so destroyed last, after the objects that work with the settings file in
    // it.
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<EngineRoom> engine;
    std::unique_ptr<ManualController> controller;
    // Handed to the preset controller by reference, so it has to stay declared before it and
    // outlive it.
    RecordingAlerts alerts;
    std::unique_ptr<PresetController> presets;
    std::array<std::unique_ptr<QComboBox>, PresetMenus::HotKeyCount> hotKeys;
    QComboBox settingsPopUp;
    QComboBox modifier;
};

// Two menus show a placeholder when there are no presets, and two do not: the status submenu and
// the hot keys keep only their fixed commands, without a separator left dangling at the end.
TEST_F(PresetMenusTest, WithoutPresetsEachMenuHoldsItsFixedItems)
{
    // A stored list that is not a list counts as none.
    defaults->setValue(u"presets"_s, u"not a list"_s);
    menus().populatePresetPullDown();
    EXPECT_EQ(titles(menus().presetPullDown()),
              (QStringList{u"Manage presets..."_s, u"Assign hotkeys..."_s, u"-"_s, u"No presets yet"_s}));
    EXPECT_EQ(menus().presetPullDown()->title(), u"Presets"_s);
    EXPECT_EQ(items(&settingsPopUp), QStringList{u"No presets yet"_s});
    EXPECT_EQ(titles(controller->statusPresetSubMenu()), (QStringList{u"Turn all on"_s, u"Turn all off"_s}));
    for (const auto &popUp : hotKeys)
        EXPECT_EQ(items(popUp.get()), (QStringList{u"none"_s, u"Turn all on"_s, u"Turn all off"_s}));
}

// One name is stored twice, at positions 0 and 2, so the items can be told apart only by the
// position in their tag. The second rebuild in a row shows that the menus are emptied before they
// are filled.
TEST_F(PresetMenusTest, RebuildsListEveryPresetOnceWithItsPositionAndRestoreTheStoredChoices)
{
    storeNames({u"A & B"_s, u"Night"_s, u"A & B"_s});
    defaults->setValue(u"f1clip"_s, u"Turn all off"_s);
    defaults->setValue(u"f13clip"_s, u"Night"_s);
    defaults->setValue(u"f19clip"_s, u"A preset deleted since"_s);
    defaults->setValue(u"modifier"_s, u"alt"_s);
    // The sound trigger stores a position, here that of "Night", whereas the hot keys store
    // titles.
    defaults->setValue(u"soundTriggerPreset"_s, 1);
    menus().populatePresetPullDown();
    menus().populatePresetPullDown();

    // In a menu a single ampersand marks the shortcut letter, so a literal one has to be doubled
    // in the action's text. Pop-ups do not treat it that way and keep the single one.
    const QStringList names{u"A && B"_s, u"Night"_s, u"A && B"_s};
    EXPECT_EQ(titles(menus().presetPullDown()),
              (QStringList{u"Manage presets..."_s, u"Assign hotkeys..."_s, u"-"_s} + names));
    EXPECT_EQ(titles(controller->statusPresetSubMenu()), (QStringList{u"Turn all on"_s, u"Turn all off"_s, u"-"_s} + names));
    const QList<QAction *> submenu = controller->statusPresetSubMenu()->actions();
    // In the submenu two commands and a separator come first, so position 2 is at index 5. The
    // settings pop-up has no fixed items, so there index and position agree.
    for (int position = 0; position < 3; ++position) {
        EXPECT_EQ(submenu.at(3 + position)->data().toInt(), position);
        EXPECT_EQ(settingsPopUp.itemData(position).toInt(), position);
    }
    EXPECT_EQ(items(&settingsPopUp), (QStringList{u"A & B"_s, u"Night"_s, u"A & B"_s}));
    for (const auto &popUp : hotKeys)
        EXPECT_EQ(items(popUp.get()),
                  (QStringList{u"none"_s, u"Turn all on"_s, u"Turn all off"_s, u"A & B"_s, u"Night"_s, u"A & B"_s}));

    EXPECT_EQ(hotKeys[0]->currentText(), u"Turn all off"_s);
    EXPECT_EQ(hotKeys[1]->currentIndex(), 0); // nothing stored: "none"
    EXPECT_EQ(hotKeys[8]->currentText(), u"Night"_s);
    EXPECT_EQ(hotKeys[14]->currentIndex(), -1); // a title that names no item: no choice
    EXPECT_EQ(modifier.currentText(), u"alt"_s);
    EXPECT_EQ(settingsPopUp.currentIndex(), 1);

    // Choosing the second preset in the pull-down recalls position 1, once.
    menus().presetPullDown()->actions().at(4)->trigger();
    // The pull-down has three fixed entries, so index 4 less 3 gives position 1, the value the
    // item carries as its tag.
    EXPECT_EQ(controller->lastSelectedPreset(), 1);
}

TEST_F(PresetMenusTest, ALongListGoesIntoSubmenusOfBoundedSizeWithEveryPresetAtItsPosition)
{
    // Two more than a group holds, so the second group exists but is only partly filled. With a
    // group size of 20, for instance, there would be 22 presets in groups titled 1–20 and 21–22.
    const int count = PresetMenus::MenuGroupSize + 2;
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(u"Preset %1"_s.arg(i));
    storeNames(names);
    // Both stored choices point at the last preset, which lies in the second group; the pop-ups
    // have to find it although the menus are split.
    defaults->setValue(u"f2clip"_s, names.last());
    defaults->setValue(u"soundTriggerPreset"_s, count - 1);
    menus().populatePresetPullDown();

    const QString groupSize = QString::number(PresetMenus::MenuGroupSize);
    for (QMenu *menu : {menus().presetPullDown(), controller->statusPresetSubMenu()}) {
        QStringList groups;
        // Only an action that opens a submenu is a group; the fixed commands and separators are
        // passed over.
        for (const QAction *action : menu->actions())
            if (action->menu())
                groups.append(action->text());
        // Group titles count presets from 1, while the tags checked below count from 0.
        EXPECT_EQ(groups, (QStringList{u"Presets 1\u2013"_s + groupSize,
                                       u"Presets %1\u2013%2"_s.arg(PresetMenus::MenuGroupSize + 1).arg(count)}));
        // The first and last position of each group, where a tag counted within its group instead
        // of over the whole list would show: the first item of the second group must carry
        // MenuGroupSize, not 0.
        for (const int position : {0, PresetMenus::MenuGroupSize - 1, PresetMenus::MenuGroupSize, count - 1}) {
            // The presets are no longer direct entries of the menu, so the lookup has to reach
            // into the submenus.
            QAction *item = PresetMenus::itemTitled(menu, names.at(position));
            ASSERT_NE(item, nullptr) << position;
            EXPECT_EQ(item->data().toInt(), position);
        }
    }
    // An item inside a submenu must recall its preset just as a direct entry does.
    PresetMenus::itemTitled(controller->statusPresetSubMenu(), names.last())->trigger();
    EXPECT_EQ(controller->lastSelectedPreset(), count - 1);
    // The pop-ups list every preset and select the stored choices.
    EXPECT_EQ(hotKeys[1]->count(), 3 + count);
    EXPECT_EQ(hotKeys[1]->currentText(), names.last());
    EXPECT_EQ(settingsPopUp.currentIndex(), count - 1);

    // A shorter list again: flat menus, and the submenus are gone.
    storeNames({u"Only"_s});
    menus().populatePresetPullDown();
    EXPECT_EQ(titles(controller->statusPresetSubMenu()),
              (QStringList{u"Turn all on"_s, u"Turn all off"_s, u"-"_s, u"Only"_s}));
    // Taking a submenu's action out of a menu does not by itself delete the submenu, which can
    // live on as a child object. Searching the object tree finds such leftovers, which the titles
    // would not show.
    EXPECT_TRUE(controller->statusPresetSubMenu()->findChildren<QMenu *>().isEmpty());
    EXPECT_TRUE(menus().presetPullDown()->findChildren<QMenu *>().isEmpty());
}

// The two keys cover both sources the rename hook reads: F4 has its preset in the settings, F3
// only in its pop-up. The hooks must be installed before the rename.
TEST_F(PresetMenusTest, AHotKeyChosenButNotYetStoredFollowsItsPresetThroughARename)
{
    installHotKeyHooks();
    storeNames({u"Morning"_s, u"Night"_s});
    defaults->setValue(u"f4clip"_s, u"Night"_s);
    menus().populatePresetPullDown();
    hotKeys[2]->setCurrentIndex(hotKeys[2]->findText(u"Night"_s)); // F3, not stored yet

    // findText() gives -1 for an unknown title and would leave the pop-up without a selection, so
    // the choice is confirmed before the rename relies on it.
    ASSERT_EQ(hotKeys[2]->currentText(), u"Night"_s);
    // The same call a table view makes when an edited cell is committed; row 1 is "Night".
    presets->managementWindow().model()->setData(presets->managementWindow().model()->index(1, 0), u"Late"_s,
                                                Qt::EditRole);
    EXPECT_EQ(PresetRecord::presetList(*defaults).at(1).toDict().string(u"name"_s), u"Late"_s);
    // Each key is checked twice, on screen and in the settings. For F3 the rename itself has to
    // create the stored value, as there was none before.
    for (const std::size_t key : {std::size_t(2), std::size_t(3)}) {
        EXPECT_EQ(hotKeys[key]->currentText(), u"Late"_s) << "key " << key;
        EXPECT_EQ(defaults->stringForKey(PresetMenus::hotKeySettingKeys()[key]), u"Late"_s) << "key " << key;
    }
    // No rebuild is asked for here: the rename has to refresh the menus on its own.
    EXPECT_EQ(titles(menus().presetPullDown()).last(), u"Late"_s);
}

TEST_F(PresetMenusTest, TheTransitionCellStoresANumberAndShowsOnlyPositiveOnes)
{
    storeNames({u"Evening"_s});
    menus().populatePresetPullDown();
    PresetTableModel *model = presets->managementWindow().model();
    const QModelIndex cell = model->index(0, PresetTableModel::TransitionColumn);
    // For each case: the text typed, the number then stored, and the text the cell shows
    // afterwards. Text that is no number is stored as 0, and 0 is shown as an empty cell, so
    // "soon" and "0" end up alike.
    const struct
    {
        QString entered;
        double stored;
        QString shown;
    } cases[] = {{u"0.25"_s, 0.25, u"0.25"_s}, {u"0"_s, 0.0, QString()}, {u"soon"_s, 0.0, QString()}, {u"12"_s, 12.0, u"12"_s}};
    for (const auto &c : cases) {
        model->setData(cell, c.entered, Qt::EditRole);
        // Exact comparison of doubles works here because 0.25 and 12 have exact binary forms.
        EXPECT_EQ(PresetRecord::presetList(*defaults).at(0).toDict().real(u"transition"_s), c.stored) << qPrintable(c.entered);
        EXPECT_EQ(model->data(cell, Qt::DisplayRole).toString(), c.shown) << qPrintable(c.entered);
    }
    // Edits in the transition column must leave the name as it was.
    EXPECT_EQ(model->data(model->index(0, PresetTableModel::NameColumn), Qt::DisplayRole).toString(), u"Evening"_s);

    // The table follows the stored list, whoever changes it.
    storeNames({u"Dawn"_s, u"Dusk"_s});
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->data(model->index(1, PresetTableModel::NameColumn), Qt::DisplayRole).toString(), u"Dusk"_s);
}

TEST_F(PresetMenusTest, DeletingAsksFirstAndRemovesOnlyOnOK)
{
    storeNames({u"Keep"_s, u"<b>Drop</b>"_s});
    menus().populatePresetPullDown();
    presets->deletePreset(); // no row selected
    EXPECT_TRUE(alerts.asked.isEmpty());

    // Deletion acts on the row selected in the window, so a row has to be selected before the
    // call.
    presets->managementWindow().selectRow(1);
    // An answer is the index of a button in the order the alert lists them: 0 is "OK", 1 is
    // "Cancel".
    alerts.answers = {1}; // "Cancel"
    presets->deletePreset();
    ASSERT_EQ(alerts.asked.size(), 1);
    EXPECT_EQ(alerts.asked.first(),
              (RecordingAlerts::Alert{u"Delete Preset"_s, u"are you sure you want to remove the preset <b>Drop</b>"_s,
                                      {u"OK"_s, u"Cancel"_s},
                                      1}));
    // After "Cancel" both presets are still stored.
    EXPECT_EQ(PresetRecord::presetList(*defaults).size(), 2);

    alerts.answers = {0}; // "OK"
    presets->deletePreset();
    const PlistArray left = PresetRecord::presetList(*defaults);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.at(0).toDict().string(u"name"_s), u"Keep"_s);
    // The table and the status submenu must follow the deletion without a rebuild requested by the
    // test.
    EXPECT_EQ(presets->managementWindow().model()->rowCount(), 1);
    EXPECT_EQ(titles(controller->statusPresetSubMenu()).last(), u"Keep"_s);
}

// Both choices are stored as positions, so a deletion has to shift or clear them. From A, B, C, D
// with C (2) recalled and D (3) on the trigger, deleting A gives 1 and 2; deleting C gives -1 and
// 1; deleting D leaves -1 for both.
TEST_F(PresetMenusTest, AfterADeletionTheLastRecalledAndTheSoundTriggerStillNameTheirPresets)
{
    storeNames({u"A"_s, u"B"_s, u"C"_s, u"D"_s});
    defaults->setValue(u"soundTriggerPreset"_s, 3); // "D"
    menus().populatePresetPullDown();
    presets->implementPreset(2); // "C"
    // The row is counted in the list as it stands at the call: once "A" is gone, row 1 is "C", and
    // once "C" is gone, row 1 is "D".
    const auto deleteRow = [this](int row) {
        presets->managementWindow().selectRow(row);
        alerts.answers = {0};
        presets->deletePreset();
    };

    deleteRow(0); // "A", before both
    EXPECT_EQ(controller->lastSelectedPreset(), 1);
    EXPECT_EQ(defaults->value(u"soundTriggerPreset"_s).toInteger(), 2);
    EXPECT_EQ(settingsPopUp.currentText(), u"D"_s);
    // The save dialog names the last recalled preset, which shows that the shifted position still
    // leads to "C" and not merely that the number changed.
    presets->savePresetStep1();
    EXPECT_EQ(presets->updateOrNewSheet().message(),
              u"Would you like to apply these changes to the last selected preset: 'C' - or create a new one?"_s);
    // Leaves the dialogs without saving: the first step moves on to the naming sheet, and the
    // cancel closes that one, so the list keeps its three presets.
    presets->savePresetStep1CreateNew();
    presets->presetNamingPanelCancel();

    deleteRow(1); // "C" itself: no preset was recalled since
    EXPECT_EQ(controller->lastSelectedPreset(), -1);
    EXPECT_EQ(defaults->value(u"soundTriggerPreset"_s).toInteger(), 1);
    deleteRow(1); // "D": the sound trigger is cleared, shown and done alike
    // The value -1 is stored rather than the setting removed, because a missing setting stands for
    // the first preset.
    EXPECT_EQ(defaults->value(u"soundTriggerPreset"_s).toInteger(), -1);
    EXPECT_EQ(settingsPopUp.currentIndex(), -1);

    // With none stored, the first preset is the one, until it is deleted.
    defaults->removeValue(u"soundTriggerPreset"_s);
    storeNames({u"A"_s, u"B"_s});
    menus().populatePresetPullDown();
    EXPECT_EQ(settingsPopUp.currentIndex(), 0);
    // Row 1 lies behind the implied position 0, so nothing shifts and the setting must stay
    // absent.
    deleteRow(1);
    EXPECT_FALSE(defaults->isStored(u"soundTriggerPreset"_s));
    // Now the implied choice itself goes. Without a stored -1, the setting would stand for
    // whatever preset came first next.
    deleteRow(0);
    EXPECT_EQ(defaults->value(u"soundTriggerPreset"_s).toInteger(), -1);
}

TEST_F(PresetMenusTest, SavingOffersToUpdateTheLastRecalledPresetOrAsksForAName)
{
    storeNames({u"Reading"_s});
    // Nothing has been recalled yet, so there is no preset to update and the naming sheet opens
    // directly.
    presets->savePresetStep1();
    EXPECT_TRUE(presets->namingSheet().isVisible());
    EXPECT_FALSE(presets->updateOrNewSheet().isVisible());
    presets->namingSheet().nameField()->setText(u"Cinema"_s);
    presets->presetNamingPanelOK();
    EXPECT_FALSE(presets->namingSheet().isVisible());
    // A saved preset is appended, so "Cinema" follows "Reading" at position 1.
    EXPECT_EQ(PresetRecord::presetList(*defaults).at(1).toDict().string(u"name"_s), u"Cinema"_s);

    // Setting the position directly is enough to make the save offer an update; no recall is
    // needed.
    controller->setLastSelectedPreset(0);
    presets->savePresetStep1();
    ASSERT_TRUE(presets->updateOrNewSheet().isVisible());
    EXPECT_EQ(presets->updateOrNewSheet().message(),
              u"Would you like to apply these changes to the last selected preset: 'Reading' - or create a new one?"_s);
    presets->savePresetStep1CreateNew();
    EXPECT_FALSE(presets->updateOrNewSheet().isVisible());
    EXPECT_TRUE(presets->namingSheet().isVisible());
    // The "Cinema" typed earlier must not be offered again as the next name.
    EXPECT_TRUE(presets->namingSheet().nameField()->text().isEmpty());
    presets->presetNamingPanelCancel();
    // Cancelling the naming sheet stores nothing, so the count stays at the two from before.
    EXPECT_EQ(PresetRecord::presetList(*defaults).size(), 2);
}

} // namespace

namespace {

TEST_F(PresetMenusTest, MalformedStoredPresetsAreListedAndRecalledWithoutHarm)
{
    // Three kinds of damage, one for each position: an entry that is no dictionary, a dictionary
    // whose fields have the wrong types, and one without a name whose strips hold a number, a
    // string and an entry with a numeric id.
    PlistArray list;
    list.append(42);
    PlistDict odd;
    odd.insert(u"name"_s, u"Odd"_s);
    odd.insert(u"strips"_s, u"junk"_s);
    odd.insert(u"inclusion"_s, 7);
    odd.insert(u"transition"_s, u"slow"_s);
    list.append(odd);
    PlistDict mixed;
    mixed.insert(u"strips"_s, PlistArray{});
    mixed.array(u"strips"_s).append(1);
    mixed.array(u"strips"_s).append(u"d073d5000001-x"_s);
    PlistDict numericID;
    numericID.insert(u"id"_s, 5);
    mixed.array(u"strips"_s).append(numericID);
    list.append(mixed);
    PresetRecord::storePresetList(*defaults, list);

    menus().populatePresetPullDown();
    // Entries without a usable name are listed with an empty title instead of being skipped.
    // Skipping one would move the items after it away from their stored positions.
    EXPECT_EQ(items(&settingsPopUp), (QStringList{QString(), u"Odd"_s, QString()}));
    for (int position = 0; position < 3; ++position) {
        // Even a preset with nothing usable in it counts as recalled.
        presets->implementPreset(position);
        EXPECT_EQ(controller->lastSelectedPreset(), position);
    }
    // Listing and recalling leave the stored list exactly as it was; malformed entries are neither
    // repaired nor dropped.
    EXPECT_EQ(PresetRecord::presetList(*defaults), list);
}

} // namespace
