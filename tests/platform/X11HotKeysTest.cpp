// Key grabs on a real X server: a registered combination is reported once per press,
// with either lock on, and not without its modifier or with another one; the server
// holds the grab against other clients while it lasts, and a combination another
// client holds is refused with a log line.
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
        other.bindMissingFunctionKeys();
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
    EXPECT_EQ(pressesAfter({u"F5"_s, u"ctrl+F5"_s, u"shift+F5"_s, u"alt+F6"_s, u"F13"_s, u"alt+F13"_s}, u"shift+F19"_s),
              QList<int>{MarkerId});
    EXPECT_EQ(pressesAfter({u"alt+F5"_s, u"ctrl+F13"_s}, u"shift+F19"_s), (QList<int>{5, 13, MarkerId}));
    EXPECT_EQ(pressesAfter({u"Caps_Lock"_s, u"alt+F5"_s, u"Caps_Lock"_s}, u"shift+F19"_s), (QList<int>{5, MarkerId}));
    EXPECT_EQ(pressesAfter({u"Num_Lock"_s, u"alt+F5"_s, u"Num_Lock"_s}, u"shift+F19"_s), (QList<int>{5, MarkerId}));

    // Registering an id again replaces its combination.
    ASSERT_TRUE(keys->registerHotKey(5, 5, Modifier::Command));
    EXPECT_EQ(pressesAfter({u"alt+F5"_s, u"super+F5"_s}, u"shift+F19"_s), (QList<int>{5, MarkerId}));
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
    EXPECT_FALSE(keys->registerHotKey(8, 8, Modifier::Shift));
    EXPECT_TRUE(log.text().contains(u"hot key F8 with Shift is held by another program"_s));
    EXPECT_FALSE(keys->isRegistered(8));
    // Nothing of the refused key is kept: the variants it did get are free again.
    EXPECT_TRUE(other.grab(8, XCB_MOD_MASK_SHIFT));
    other.ungrab(8, XCB_MOD_MASK_SHIFT);
    other.ungrab(8, XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK);
    // The other keys are not affected.
    EXPECT_TRUE(keys->registerHotKey(6, 6, Modifier::Shift));
}

} // namespace
