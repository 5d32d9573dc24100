// The hot keys over a recording stand-in for the desktop's: which keys are registered
// with which modifier, what a press runs (read from the pop-up at that moment, found
// by title in the presets submenu), what is stored, how a preset rename is carried,
// and what the Flic click's object text chooses.
#include "foundation/UserDefaults.h"
#include "hotkeys/HotKeyController.h"
#include "tests/hotkeys/HotKeyTestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <map>

using namespace Qt::StringLiterals;
using Modifier = GlobalHotKeys::Modifier;

namespace {

class RecordingHotKeys final : public GlobalHotKeys
{
public:
    bool registerHotKey(int id, int functionKey, Modifier modifier) override
    {
        EXPECT_EQ(id, functionKey);
        registered[id] = modifier;
        return true;
    }
    void unregisterHotKey(int id) override { registered.erase(id); }
    bool isRegistered(int id) const override { return registered.count(id) > 0; }
    void press(int id) { Q_EMIT hotKeyPressed(id); }

    std::map<int, Modifier> registered;
};

class HotKeyControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(u"defaults.plist"_s));
        controller = std::make_unique<HotKeyController>(*defaults, desktop);
        controller->setPopUps(ui.keyList(), &ui.modifier);
        controller->setPresetSubMenu(&ui.submenu);
    }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    RecordingHotKeys desktop;
    // "Turn all on" as a preset's name too: the submenu's own item comes first.
    HotKeyTest::PopUpsAndMenu ui{{u"Film & TV"_s, u"Reading"_s, u"Turn all on"_s, u"Reading"_s}};
    std::unique_ptr<HotKeyController> controller;
};

TEST(HotKeyModifierTest, EachTitleGivesItsModifierAndAnyOtherShift)
{
    const std::pair<QString, Modifier> cases[] = {
        {u"none"_s, Modifier::None},     {u"control"_s, Modifier::Control}, {u"alt"_s, Modifier::Alt},
        {u"command"_s, Modifier::Command}, {u"shift"_s, Modifier::Shift},   {u"Alt"_s, Modifier::Shift},
        {QString(), Modifier::Shift},    {u"hyper"_s, Modifier::Shift},
    };
    for (const auto &[title, modifier] : cases)
        EXPECT_EQ(HotKeyController::modifierForTitle(title), modifier) << title.toStdString();
}

TEST_F(HotKeyControllerTest, OnlyKeysWithAnAssignmentAreRegisteredAndAgainAfterEachChange)
{
    ui.modifier.setCurrentText(u"alt"_s);
    ui.assign(1, u"Turn all on"_s);
    ui.assign(13, u"Reading"_s);
    ui.key(2).setCurrentIndex(-1); // its preset is gone: nothing selected
    controller->registerHotKeys();
    EXPECT_EQ(desktop.registered, (std::map<int, Modifier>{{1, Modifier::Alt}, {13, Modifier::Alt}}));

    // "none" lets the key go, and a new modifier applies to every key at the next registration.
    ui.assign(1, u"none"_s);
    ui.modifier.setCurrentText(u"command"_s);
    controller->registerHotKeys();
    EXPECT_EQ(desktop.registered, (std::map<int, Modifier>{{13, Modifier::Command}}));

    // The user's choice of "none" or of a modifier registers at once.
    ui.key(13).setCurrentIndex(0);
    Q_EMIT ui.key(13).activated(0);
    EXPECT_TRUE(desktop.registered.empty());

    controller->registerHotKeys();
    controller->unregisterHotKeys();
    EXPECT_TRUE(desktop.registered.empty());
}

TEST_F(HotKeyControllerTest, APressRunsTheFirstSubmenuItemWithThePopUpsTitleOnce)
{
    ui.assign(1, u"Turn all on"_s);
    ui.assign(2, u"Turn all off"_s);
    ui.assign(13, u"Film & TV"_s);
    ui.assign(19, u"Reading"_s);
    ui.key(3).setCurrentIndex(5); // the preset named "Turn all on"
    ui.key(4).addItem(u"Deleted"_s);
    ui.assign(4, u"Deleted"_s);
    // However often the keys were registered, a press arrives once.
    for (int i = 0; i < 3; ++i)
        controller->registerHotKeys();

    const std::pair<int, QStringList> cases[] = {
        {1, {u"Turn all on"_s}},
        {2, {u"Turn all off"_s}},
        {13, {u"Film & TV"_s}}, // its menu item reads "Film && TV"
        {19, {u"Reading"_s}},   // the first of the two
        {3, {u"Turn all on"_s}}, // a preset of that name cannot be reached
        {4, {}},                 // no item has its title
        {5, {}},                 // "none"
        {0, {}}, {9, {}}, {12, {}}, {20, {}}, {-1, {}},
    };
    for (const auto &[key, expected] : cases) {
        ui.ran.clear();
        desktop.press(key);
        EXPECT_EQ(ui.ran, expected) << "F" << key;
    }

    // The title is read at the press, not at the registration.
    ui.assign(1, u"Turn all off"_s);
    ui.ran.clear();
    desktop.press(1);
    EXPECT_EQ(ui.ran, QStringList{u"Turn all off"_s});
}

TEST_F(HotKeyControllerTest, StoringKeepsEachChoiceAndARenameReachesOnlyItsKeys)
{
    defaults->setValue(u"f8clip"_s, u"Reading"_s);
    ui.modifier.setCurrentText(u"control"_s);
    ui.assign(2, u"Turn all off"_s);
    ui.assign(13, u"Reading"_s);
    ui.key(5).setCurrentIndex(-1);
    ui.key(8).clear(); // never filled: its stored choice stays
    controller->saveHotKeyPreferences();
    EXPECT_EQ(defaults->stringForKey(u"modifier"_s), u"control"_s);
    EXPECT_EQ(defaults->stringForKey(u"f1clip"_s), u"none"_s);
    EXPECT_EQ(defaults->stringForKey(u"f2clip"_s), u"Turn all off"_s);
    EXPECT_EQ(defaults->stringForKey(u"f13clip"_s), u"Reading"_s);
    EXPECT_FALSE(defaults->isStored(u"f5clip"_s));
    EXPECT_EQ(defaults->stringForKey(u"f8clip"_s), u"Reading"_s);

    // The settings as the rename leaves them are answered, for the rename to store
    // with the preset.
    const PlistDict renamed = controller->updateHotkeysFor(u"Reading"_s, u"Evening"_s);
    EXPECT_EQ(renamed.string(u"f13clip"_s), u"Evening"_s);
    EXPECT_EQ(renamed.string(u"f8clip"_s), u"Evening"_s);
    ASSERT_TRUE(defaults->setValues(renamed));
    EXPECT_EQ(defaults->stringForKey(u"f13clip"_s), u"Evening"_s);
    EXPECT_EQ(ui.key(13).currentText(), u"Evening"_s);
    EXPECT_EQ(defaults->stringForKey(u"f8clip"_s), u"Evening"_s);
    EXPECT_EQ(defaults->stringForKey(u"f2clip"_s), u"Turn all off"_s);
    EXPECT_EQ(ui.key(19).currentText(), u"none"_s);

    // A user's choice is stored at once.
    ui.key(6).setCurrentText(u"Turn all on"_s);
    Q_EMIT ui.key(6).activated(1);
    EXPECT_EQ(defaults->stringForKey(u"f6clip"_s), u"Turn all on"_s);
}

TEST_F(HotKeyControllerTest, TheFlicObjectsFirstCharacterChoosesF1ToF3)
{
    ui.assign(1, u"Turn all on"_s);
    ui.assign(2, u"Turn all off"_s);
    ui.assign(3, u"Reading"_s);
    ui.assign(4, u"Film & TV"_s);
    const std::pair<std::optional<QString>, QStringList> cases[] = {
        {u"1"_s, {u"Turn all on"_s}}, {u"2"_s, {u"Turn all off"_s}}, {u"21"_s, {u"Turn all off"_s}},
        {u"3 clicks"_s, {u"Reading"_s}}, {u"4"_s, {}}, {u"0"_s, {}}, {u""_s, {}}, {u" 1"_s, {}},
        {u"\u0661"_s, {}}, // an Arabic-Indic one is not "1"
        {std::nullopt, {}},
    };
    for (const auto &[object, expected] : cases) {
        ui.ran.clear();
        controller->flickSingleClic(object);
        EXPECT_EQ(ui.ran, expected) << (object ? object->toStdString() : "no object");
    }
}

} // namespace
