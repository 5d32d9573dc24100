// The hot keys as the user meets them, over real key grabs: an assigned key pressed
// with the modifier runs its assignment once, also after several registrations; the
// bare key does nothing; a key set to "none" is not grabbed at all, so another program
// can take it.
#include "app/HotKeyController.h"
#include "foundation/UserDefaults.h"
#include "platform/X11HotKeys.h"
#include "tests/app/HotKeyTestSupport.h"
#include "tests/support/XServerSupport.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

TEST(HotKeysOnXTest, AnAssignedKeyRunsOncePerPressAndANoneKeyStaysFree)
{
    if (QGuiApplication::platformName() != u"xcb"_s)
        GTEST_SKIP() << "needs an X server";
    XServerSupport::OtherClient other;
    ASSERT_TRUE(other.isConnected());
    other.bindMissingFunctionKeys();
    QTemporaryDir dir;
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
    ASSERT_TRUE(XServerSupport::sendKeys({u"F2"_s, u"ctrl+F5"_s, u"ctrl+F2"_s, u"ctrl+F14"_s}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui.ran.contains(u"Reading"_s); }, 5000));
    EXPECT_EQ(ui.ran, (QStringList{u"Turn all on"_s, u"Reading"_s}));

    // Quitting lets every key go.
    controller.unregisterHotKeys();
    EXPECT_TRUE(other.grab(2, XCB_MOD_MASK_CONTROL));
    other.ungrab(2, XCB_MOD_MASK_CONTROL);
}

} // namespace
