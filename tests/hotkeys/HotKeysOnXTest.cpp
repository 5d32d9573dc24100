// The hot keys as the user meets them, over real key grabs on the X server's own
// keyboard map: an assigned key pressed with the modifier runs its assignment once,
// also after several registrations; the bare key does nothing; a key set to "none" is
// not grabbed at all, so another program can take it; F13 to F19, which that map gives
// other symbols or none, switch the lamps in the assembled application; and the Hot
// keys tab says beside a key's pop-up when the key cannot be had, following a new map.
#include "app/MainInterface.h"
#include "engine/LifxMessage.h"
#include "foundation/UserDefaults.h"
#include "hotkeys/HotKeyController.h"
#include "panel/ManualController.h"
#include "platform/X11HotKeys.h"
#include "settings/PreferencesWindow.h"
#include "tests/hotkeys/HotKeyTestSupport.h"
#include "tests/support/XServerSupport.h"
#include "tools/lampsim/LampSimulator.h"
#include "tools/lampsim/SimFleet.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class HotKeysOnXTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != u"xcb"_s)
            GTEST_SKIP() << "needs an X server";
        ASSERT_TRUE(other.isConnected());
        ASSERT_TRUE(dir.isValid());
    }

    XServerSupport::OtherClient other;
    QTemporaryDir dir;
};

TEST_F(HotKeysOnXTest, AnAssignedKeyRunsOncePerPressAndANoneKeyStaysFree)
{
    UserDefaults defaults(dir.filePath(u"defaults.plist"_s));
    std::unique_ptr<X11HotKeys> desktop = X11HotKeys::forApplication();
    ASSERT_TRUE(desktop);
    HotKeyTest::PopUpsAndMenu ui{{u"Reading"_s}};
    HotKeyController controller(defaults, *desktop);
    controller.setPopUps(ui.keyList(), &ui.modifier);
    controller.setPresetSubMenu(&ui.submenu);

    ui.modifier.setCurrentText(u"control"_s);
    ui.assign(2, u"Turn all on"_s);
    ui.assign(14, u"Reading"_s);
    for (int i = 0; i < 3; ++i)
        controller.registerHotKeys();

    // F5 shows "none": no grab of ours stands in another program's way.
    EXPECT_FALSE(controller.isRegistered(5));
    EXPECT_TRUE(other.grab(5, XCB_MOD_MASK_CONTROL));
    other.ungrab(5, XCB_MOD_MASK_CONTROL);
    EXPECT_FALSE(other.grab(2, XCB_MOD_MASK_CONTROL));

    // Each press is answered once; F14 comes last, so the others have arrived by then.
    ASSERT_TRUE(XServerSupport::sendKeys({u"F2"_s, u"ctrl+F5"_s, u"ctrl+F2"_s, other.key(14, u"ctrl"_s)}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui.ran.contains(u"Reading"_s); }, 5000));
    EXPECT_EQ(ui.ran, (QStringList{u"Turn all on"_s, u"Reading"_s}));

    // Quitting lets every key go.
    controller.unregisterHotKeys();
    EXPECT_TRUE(other.grab(2, XCB_MOD_MASK_CONTROL));
    other.ungrab(2, XCB_MOD_MASK_CONTROL);
}

TEST_F(HotKeysOnXTest, EachOfF13ToF19SwitchesTheLampsInTheAssembledApplication)
{
    LampSimulator sim;
    ASSERT_TRUE(sim.start());
    const SimLampState lamp = SimFleet::makeLamps(1, 0, 0).first();
    const int index = sim.addLamp(lamp);
    ASSERT_GE(index, 0) << sim.lastError().toStdString();
    const QString settingsFile = dir.filePath(u"Glowmere/Glowmere.plist"_s);
    {
        UserDefaults seed(settingsFile);
        seed.setValue(u"manualIPAddresses"_s, sim.addressOf(index));
        seed.setValue(u"broadcastAddress"_s, sim.hubAddress());
        seed.setValue(u"automaticUpdateCheck"_s, false); // the launch check would leave this machine
    }
    QCoreApplication::setApplicationName(u"Glowmere"_s);
    UserDefaults defaults(settingsFile);
    MainInterface glowmere(defaults, MainInterface::engineOptionsFrom(defaults));
    glowmere.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return glowmere.controller().collection().size() == 1; }, 20000));

    PreferencesWindow &preferences = glowmere.preferences();
    preferences.modifierPopUp()->setCurrentText(u"control"_s);
    for (QComboBox *popUp : preferences.hotKeyPopUps())
        popUp->setCurrentText(u"Turn all on"_s);
    glowmere.hotKeys().registerHotKeys();

    for (const int key : {13, 14, 15, 16, 17, 18, 19}) {
        SCOPED_TRACE(key);
        SimLampState dark = sim.state(index);
        dark.power = 0;
        sim.setState(index, dark);
        ASSERT_TRUE(XServerSupport::sendKeys({other.key(key, u"ctrl"_s)}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return sim.state(index).power == 65535; }, 5000));
    }
}

TEST_F(HotKeysOnXTest, TheHotKeysTabSaysWhichKeysCannotBeHad)
{
    UserDefaults defaults(dir.filePath(u"defaults.plist"_s));
    std::unique_ptr<X11HotKeys> desktop = X11HotKeys::forApplication();
    ASSERT_TRUE(desktop);
    PreferencesWindow window(defaults);
    for (QComboBox *popUp : window.hotKeyPopUps())
        popUp->addItems({u"none"_s, u"Turn all on"_s, u"Turn all off"_s});
    window.modifierPopUp()->setCurrentText(u"control"_s);
    HotKeyController controller(defaults, *desktop);
    controller.setPopUps(window.hotKeyPopUps(), window.modifierPopUp());
    window.showAvailabilityOf(*desktop);
    const auto note = [&](int functionKey) {
        const QLabel *label = window.hotKeyNotes().at(static_cast<qsizetype>(*HotKeyController::indexOfKey(functionKey)));
        return label->isHidden() ? QString() : label->text();
    };
    for (const int key : {2, 13, 19})
        window.hotKeyPopUps().at(static_cast<qsizetype>(*HotKeyController::indexOfKey(key)))->setCurrentText(u"Turn all on"_s);

    // Another program took F13 with Control first.
    ASSERT_TRUE(other.grab(13, XCB_MOD_MASK_CONTROL));
    controller.registerHotKeys();
    EXPECT_EQ(note(13), u"Held by another program"_s);
    EXPECT_EQ(note(2), QString());
    EXPECT_EQ(note(19), QString());
    EXPECT_EQ(note(5), QString()); // "none": not asked for

    {
        // A keyboard without F19: said as soon as the server reports the new map.
        XServerSupport::KeyboardMap map({u"-rules"_s, u"base"_s, u"-model"_s, u"pc105"_s, u"-layout"_s, u"us"_s});
        ASSERT_TRUE(map.isLoaded());
        EXPECT_TRUE(QTest::qWaitFor([&] { return note(19) == u"No such key on this keyboard"_s; }, 5000));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return note(19).isEmpty(); }, 5000));
    EXPECT_EQ(note(13), u"Held by another program"_s);

    // Once the other program lets go, the next registration has the key.
    other.ungrab(13, XCB_MOD_MASK_CONTROL);
    controller.registerHotKeys();
    EXPECT_EQ(note(13), QString());
    EXPECT_TRUE(controller.isRegistered(13));
}

} // namespace
