/*
 * Checks when WakeNotifier reports that the computer has woken, and what the scheduler does then.
 * The first test feeds it logind's signal over the session bus; the other two give it a connection
 * that cannot open, so wakes are found by comparing clocks when checkClocks is called. The tests
 * build each notifier on a FakeClock that they move by hand, and the first two count the wakes
 * with a QSignalSpy. The last hands the notifier to the scheduler through watchWake and reads the
 * new aim.
 */
#include "tests/schedules/ScheduleFixture.h"

#include "schedules/WakeNotifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The socket path does not exist, so the connection returned is not connected. Qt keeps it under
// its name until disconnectFromBus, which the tests using it call at their end.
QDBusConnection noBus()
{
    return QDBusConnection::connectToBus(u"unix:path=/nonexistent/glowmere-test-bus"_s, u"glowmere-no-bus"_s);
}

// logind on a private connection to the session bus, standing in for the system bus.
TEST(WakeNotifierTest, LogindsPrepareForSleepEndingIsAWake)
{
    QDBusConnection session = QDBusConnection::sessionBus();
    ASSERT_TRUE(session.isConnected()) << "this test needs a session bus";
    QDBusConnection logind = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"glowmere-fake-logind"_s);
    // Claiming the name fails where another process on the session bus already owns it.
    ASSERT_TRUE(logind.registerService(u"org.freedesktop.login1"_s));

    FakeClock clock;
    WakeNotifier notifier(session, clock);
    ASSERT_TRUE(notifier.watchesLogind());
    QSignalSpy woke(&notifier, &WakeNotifier::woke);

    const auto prepare = [&logind](bool sleeping) {
        QDBusMessage signal = QDBusMessage::createSignal(u"/org/freedesktop/login1"_s,
                                                         u"org.freedesktop.login1.Manager"_s, u"PrepareForSleep"_s);
        signal << sleeping;
        logind.send(signal);
    };
    prepare(true);
    prepare(false);
    EXPECT_TRUE(woke.wait(5000));
    QTest::qWait(100); // no wake for going to sleep follows
    EXPECT_EQ(woke.size(), 1) << "going to sleep is no wake";

    // The same signal from another sender is not logind's.
    QDBusConnection impostor = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"glowmere-impostor"_s);
    QDBusMessage fake = QDBusMessage::createSignal(u"/org/freedesktop/login1"_s, u"org.freedesktop.login1.Manager"_s,
                                                   u"PrepareForSleep"_s);
    fake << false;
    impostor.send(fake);
    QTest::qWait(200); // the impostor's signal is read and ignored: it has no later marker
    EXPECT_EQ(woke.size(), 1);

    logind.unregisterService(u"org.freedesktop.login1"_s);
    QDBusConnection::disconnectFromBus(u"glowmere-fake-logind"_s);
    QDBusConnection::disconnectFromBus(u"glowmere-impostor"_s);
}

TEST(WakeNotifierTest, WithoutABusAJumpOfTheWallClockIsAWake)
{
    FakeClock clock;
    clock.setLocal(QDate(2024, 6, 12), QTime(6, 0));
    WakeNotifier notifier(noBus(), clock);
    EXPECT_FALSE(notifier.watchesLogind());
    QSignalSpy woke(&notifier, &WakeNotifier::woke);

    struct Step
    {
        qint64 wallSecs;
        qint64 awakeSecs;
        bool wake;
    };
    // What counts is how far the two clocks drift apart. In the third step they differ by 7200 -
    // 30 = 7170 s and in the fourth by -630 s, both wakes, while a difference of 1 s is let pass.
    const Step steps[] = {
        {30, 30, false},     // awake
        {30, 29, false},     // a little drift
        {7200, 30, true},    // slept for two hours
        {-600, 30, true},    // clock set back
        {30, 30, false},
    };
    for (const Step &step : steps) {
        clock.advanceSecs(step.awakeSecs);
        clock.jumpSecs(step.wallSecs - step.awakeSecs);
        const auto before = woke.size();
        notifier.checkClocks();
        EXPECT_EQ(woke.size() - before, step.wake ? 1 : 0) << step.wallSecs;
    }
    QDBusConnection::disconnectFromBus(u"glowmere-no-bus"_s);
}

class WakeTest : public ScheduleFixture
{
};

TEST_F(WakeTest, AWakeReAimsFromTheClock)
{
    clock.setLocal(QDate(2024, 6, 12), QTime(6, 0));
    WakeNotifier notifier(noBus(), clock);
    scheduler.watchWake(notifier);
    add({{u"action"_s, 1}, {u"ontime"_s, u"07:00"_s}});
    add({{u"action"_s, 1}, {u"ontime"_s, u"12:00"_s}});
    EXPECT_EQ(scheduler.aimedInterval(), 3600 * 1000);

    clock.jumpSecs(3 * 3600 - 30); // slept through 07:00
    clock.advanceSecs(30);
    notifier.checkClocks();
    // The jump of 10770 s and the 30 s awake make three hours, so it is 09:00. The 07:00 slot is
    // past, and the next is 12:00, minute 720, three hours off.
    EXPECT_EQ(scheduler.aimedSlot()->minute, 720);
    EXPECT_EQ(scheduler.aimedInterval(), 3 * 3600 * 1000);
    QDBusConnection::disconnectFromBus(u"glowmere-no-bus"_s);
}

} // namespace
