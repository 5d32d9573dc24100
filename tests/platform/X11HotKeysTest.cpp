// Key grabs on a real X server with its own keyboard map, as a Linux desktop has it
// (F13 to F19 carry other symbols or none): a registered combination is reported once
// per press, with either lock on, and not without its modifier or with another one;
// the server holds the grab against other clients while it lasts; a combination
// another client holds is refused with a log line and a reason; a key that a new map
// moves is grabbed where it is now.
#include "platform/X11HotKeys.h"
#include "tests/foundation/StderrCapture.h"
#include "tests/support/XServerSupport.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using Modifier = GlobalHotKeys::Modifier;

namespace {

class X11HotKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != u"xcb"_s)
            GTEST_SKIP() << "needs an X server";
        ASSERT_TRUE(other.isConnected());
        keys = X11HotKeys::forApplication();
        ASSERT_TRUE(keys);
    }

    // Sends `chords`, then `marker` (a registered combination), and waits for the
    // marker's report: every press sent before it has been seen by then.
    QList<int> pressesAfter(const QStringList &chords, const QString &marker)
    {
        QSignalSpy spy(keys.get(), &GlobalHotKeys::hotKeyPressed);
        EXPECT_TRUE(XServerSupport::sendKeys(chords + QStringList{marker}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !spy.isEmpty() && spy.last().at(0).toInt() == MarkerId; }, 5000));
        QList<int> ids;
        for (const QList<QVariant> &report : spy)
            ids.append(report.at(0).toInt());
        return ids;
    }

    static constexpr int MarkerId = 99;
    XServerSupport::OtherClient other;
    std::unique_ptr<X11HotKeys> keys;
};

TEST_F(X11HotKeysTest, PressWithTheModifierIsReportedOnceWhateverTheLocks)
{
    ASSERT_TRUE(keys->registerHotKey(5, 5, Modifier::Alt));
    ASSERT_TRUE(keys->registerHotKey(13, 13, Modifier::Control));
    ASSERT_TRUE(keys->registerHotKey(MarkerId, 19, Modifier::Shift));

    // The bare key, the other modifiers and the wrong key are not ours.
    const QString marker = other.key(19, u"shift"_s);
    EXPECT_EQ(pressesAfter({u"F5"_s, u"ctrl+F5"_s, u"shift+F5"_s, u"alt+F6"_s, other.key(13), other.key(13, u"alt"_s)},
                           marker),
              QList<int>{MarkerId});
    EXPECT_EQ(pressesAfter({u"alt+F5"_s, other.key(13, u"ctrl"_s)}, marker), (QList<int>{5, 13, MarkerId}));
    EXPECT_EQ(pressesAfter({u"Caps_Lock"_s, u"alt+F5"_s, u"Caps_Lock"_s}, marker), (QList<int>{5, MarkerId}));
    EXPECT_EQ(pressesAfter({u"Num_Lock"_s, u"alt+F5"_s, u"Num_Lock"_s}, marker), (QList<int>{5, MarkerId}));

    // Registering an id again replaces its combination.
    ASSERT_TRUE(keys->registerHotKey(5, 5, Modifier::Command));
    EXPECT_EQ(pressesAfter({u"alt+F5"_s, u"super+F5"_s}, marker), (QList<int>{5, MarkerId}));
}

TEST_F(X11HotKeysTest, TheGrabIsHeldAgainstOtherClientsUntilUnregistered)
{
    constexpr quint16 control = XCB_MOD_MASK_CONTROL;
    ASSERT_TRUE(keys->registerHotKey(7, 7, Modifier::Control));
    EXPECT_TRUE(keys->isRegistered(7));
    EXPECT_FALSE(other.grab(7, control));
    EXPECT_FALSE(other.grab(7, control | XCB_MOD_MASK_LOCK));
    // The bare key stays free for everyone else.
    ASSERT_TRUE(other.grab(7, 0));
    other.ungrab(7, 0);

    keys->unregisterHotKey(7);
    EXPECT_FALSE(keys->isRegistered(7));
    ASSERT_TRUE(other.grab(7, control));
    other.ungrab(7, control);
}

TEST_F(X11HotKeysTest, ACombinationAnotherClientHoldsIsRefusedAndLogged)
{
    ASSERT_TRUE(other.grab(8, XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK));
    StderrCapture log;
    QSignalSpy told(keys.get(), &GlobalHotKeys::availabilityChanged);
    EXPECT_FALSE(keys->registerHotKey(8, 8, Modifier::Shift));
    EXPECT_TRUE(log.text().contains(u"hot key F8 with Shift is held by another program"_s));
    EXPECT_FALSE(keys->isRegistered(8));
    EXPECT_EQ(keys->unavailableReason(8), u"Held by another program"_s);
    EXPECT_EQ(told.size(), 1);
    // Nothing of the refused key is kept: the variants it did get are free again.
    EXPECT_TRUE(other.grab(8, XCB_MOD_MASK_SHIFT));
    other.ungrab(8, XCB_MOD_MASK_SHIFT);
    other.ungrab(8, XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK);
    // The other keys are not affected.
    EXPECT_TRUE(keys->registerHotKey(6, 6, Modifier::Shift));
    EXPECT_TRUE(keys->unavailableReason(6).isEmpty());
    // Dropping the refused key drops its reason.
    keys->unregisterHotKey(8);
    EXPECT_TRUE(keys->unavailableReason(8).isEmpty());
    EXPECT_EQ(told.size(), 2);
}

TEST_F(X11HotKeysTest, ANewKeyboardMapMovesTheGrabsToWhereTheKeysAreNow)
{
    const xcb_keycode_t before = other.keyCodeOf(13);
    ASSERT_TRUE(keys->registerHotKey(13, 13, Modifier::Control));
    ASSERT_TRUE(keys->registerHotKey(MarkerId, 16, Modifier::Shift));
    ASSERT_TRUE(keys->registerHotKey(19, 19, Modifier::Control));
    QSignalSpy told(keys.get(), &GlobalHotKeys::availabilityChanged);

    // The older keycodes of the same keyboard: F13 to F17 on other codes, no F18 or F19.
    XServerSupport::KeyboardMap map({u"-rules"_s, u"base"_s, u"-model"_s, u"pc105"_s, u"-layout"_s, u"us"_s});
    ASSERT_TRUE(map.isLoaded());
    ASSERT_NE(other.keyCodeOf(13), before);
    ASSERT_EQ(other.keyCodeOf(19), 0);
    // The old code is let go once the new map has been read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.grabCode(before, XCB_MOD_MASK_CONTROL); }, 5000));
    other.ungrabCode(before, XCB_MOD_MASK_CONTROL);
    EXPECT_EQ(pressesAfter({other.key(13, u"ctrl"_s)}, other.key(16, u"shift"_s)), (QList<int>{13, MarkerId}));
    EXPECT_TRUE(keys->isRegistered(13));
    EXPECT_FALSE(keys->isRegistered(19));
    EXPECT_EQ(keys->unavailableReason(19), u"No such key on this keyboard"_s);
    EXPECT_EQ(told.size(), 1);
}

} // namespace
