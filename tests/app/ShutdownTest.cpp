/*
 * Checks that quitting runs a fixed list of steps once and in order, and that what they store is
 * on disk by the end. The in-process tests put recorders in place of the shell's steps and a
 * counting lambda in place of its terminate call, so the test process itself lives on. The two
 * process tests start the built application on a seeded settings file, end it with SIGTERM and
 * judge it by its exit, its stored values or its log. The last one also talks to it over a private
 * session bus, then stops that bus to show that quitting does not wait for it.
 */
#include "app/ApplicationShell.h"
#include "app/ShutdownSequence.h"
#include "tests/app/ApplicationProcess.h"
#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Shutdown steps that record their order and store a value each, so that a test can
// tell from the settings file alone that every step ran before the end.
struct RecordingSteps
{
    // Names in the order in which the steps ran; the steps append to it through a pointer to this
    // object, so it must stay in place while they can still be called.
    QStringList order;
    ShutdownSequence::Steps steps(UserDefaults *defaults = nullptr)
    {
        // Builds one step: the inner lambda keeps its own copy of the name but shares this
        // recorder and the settings object.
        auto step = [this, defaults](const QString &name) {
            return [this, defaults, name] {
                order << name;
                if (defaults)
                    defaults->setValue(u"stored-by-"_s + name, PlistValue(true));
            };
        };
        // The steps are matched by position, so these names must follow the order of the members
        // of ShutdownSequence::Steps; the third, for example, is the one the first test replaces
        // as saveSchedules.
        return {step(u"closeUp"_s), step(u"windowState"_s), step(u"schedules"_s),
                step(u"hotKeyPreferences"_s), step(u"unregisterHotKeys"_s), step(u"stripOrder"_s)};
    }
};

// Must agree with the names in steps(): it is the expected order and also the source of the
// "stored-by-" keys looked up on disk.
const QStringList kOrder{u"closeUp"_s, u"windowState"_s, u"schedules"_s,
                         u"hotKeyPreferences"_s, u"unregisterHotKeys"_s, u"stripOrder"_s};

TEST(ShutdownSequenceTest, RunsEveryStepOnceInOrderPastAFailingOne)
{
    RecordingSteps recorder;
    ShutdownSequence::Steps steps = recorder.steps();
    // Records its name before it throws, so the failing step still counts as run in the expected
    // order.
    steps.saveSchedules = [&recorder] {
        recorder.order << u"schedules"_s;
        throw std::runtime_error("disk full");
    };
    steps.unregisterHotKeys = nullptr; // none registered: skipped, the rest still runs
    ShutdownSequence sequence(steps);

    // The first call does the work and answers true; the second answers false and must add no name
    // to the order.
    EXPECT_TRUE(sequence.run());
    EXPECT_FALSE(sequence.run());
    // Six names less the null step leave five: "schedules" stays although it threw, and
    // "stripOrder" at the end shows that the run went on past it.
    QStringList expected = kOrder;
    expected.removeAll(u"unregisterHotKeys"_s);
    EXPECT_EQ(recorder.order, expected);
}

class ShellShutdownTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(u"Glowmere.plist"_s));
        m_shell = std::make_unique<ApplicationShell>(&m_window, *m_defaults);
        m_shell->shutdown().steps() = m_recorder.steps(m_defaults.get());
        // Notes how many steps had run when the shell asked to end: six when the request came
        // last, fewer if it overtook a step.
        m_shell->setTerminate([this] {
            m_terminatedAfter = m_recorder.order.size();
        });
    }

    // Everything the steps stored is in the file on disk, as a fresh reader sees it.
    void expectAllStoredOnDisk()
    {
        // Nothing here asks m_defaults to write, so a value found by this second object was
        // written by the time the shutdown ended.
        UserDefaults reread(m_defaults->filePath());
        for (const QString &name : kOrder)
            EXPECT_TRUE(reread.boolForKey(u"stored-by-"_s + name)) << name.toStdString();
    }

    // Members go in reverse order, so the shell is destroyed before the settings and the window it
    // was given, and the folder goes last.
    QTemporaryDir m_dir;
    QMainWindow m_window;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<ApplicationShell> m_shell;
    RecordingSteps m_recorder;
    // -1 means that no end was requested, which 0, an end before the first step, could not
    // express.
    qsizetype m_terminatedAfter = -1;
};

TEST_F(ShellShutdownTest, QuitMenuItemStoresEverythingThenEndsOnce)
{
    m_shell->quitAction()->trigger();
    // A second shutdown would double the order to twelve names.
    m_shell->quitAction()->trigger();

    EXPECT_EQ(m_recorder.order, kOrder);
    EXPECT_EQ(m_terminatedAfter, kOrder.size());
    expectAllStoredOnDisk();
}

TEST_F(ShellShutdownTest, TerminationSignalsRunTheSameShutdown)
{
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signalNumber);
        m_recorder.order.clear();
        m_terminatedAfter = -1;
        // A sequence runs once, so the second signal needs a new shell. The new one is built
        // before the old one is destroyed, but the old one is gone by the time signals are watched
        // again.
        m_shell = std::make_unique<ApplicationShell>(&m_window, *m_defaults);
        m_shell->shutdown().steps() = m_recorder.steps(m_defaults.get());
        m_shell->setTerminate([this] { m_terminatedAfter = m_recorder.order.size(); });
        // Must succeed before the raise below: under the default disposition the signal would end
        // the test process.
        ASSERT_TRUE(m_shell->watchTerminationSignals());

        // raise() returns after the handler has run, so the empty order checked next shows that
        // the handler itself ran no step.
        ASSERT_EQ(::raise(signalNumber), 0);
        // The handler only queues the request: the shutdown runs on the event loop.
        EXPECT_TRUE(m_recorder.order.isEmpty());
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_terminatedAfter >= 0; }, 5000));
        EXPECT_EQ(m_recorder.order, kOrder);
        EXPECT_EQ(m_terminatedAfter, kOrder.size());
        expectAllStoredOnDisk();
    }
    // The shell's watcher has gone: the default dispositions are back.
    m_shell.reset();
    // A null new action makes sigaction() a plain query that changes nothing.
    struct sigaction current{};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}

TEST(ApplicationProcessTest, SigtermEndsTheRunningApplicationWithItsSettingsIntact)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const QString file = config.filePath(u"Glowmere/Glowmere.plist"_s);
    {
        // The block ends the seeding object before the child starts, so this process holds no
        // settings object on the file while the child uses it.
        UserDefaults seed(file);
        // Seeded as 3 so that the 1 read back at the end can only have been written by the child.
        seed.setValue(u"verbosity"_s, PlistValue(qint64(3)));
        // Loopback addresses keep what is sent to them on this machine.
        seed.setValue(u"manualIPAddresses"_s, PlistValue(u"127.0.0.9"_s));
        seed.setValue(u"broadcastAddress"_s, PlistValue(u"127.0.0.255"_s));
        seed.setValue(u"hideDockIcon"_s, PlistValue(false));
        seed.setValue(u"automaticUpdateCheck"_s, PlistValue(false));
    }

    QProcess application;
    ASSERT_TRUE(AppTest::startApplication(application, config.path(), {{u"QT_QPA_PLATFORM"_s, u"offscreen"_s}}));
    // A SIGTERM sent before the child catches it would kill it by the default action and show as a
    // crash exit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return AppTest::catchesSigterm(application.processId()); }, 20000));
    QTest::qWait(300); // the child's start-up runs on; nothing outside it tells when it is done

    ::kill(static_cast<pid_t>(application.processId()), SIGTERM);
    ASSERT_TRUE(application.waitForFinished(20000));
    EXPECT_EQ(application.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(application.exitCode(), 0);

    UserDefaults stored(file);
    EXPECT_EQ(stored.integerForKey(u"verbosity"_s), 1); // capped at start, kept
    EXPECT_EQ(stored.stringForKey(u"manualIPAddresses"_s), u"127.0.0.9"_s);
    // Asks for the presence of the key, because reading false would not tell a stored false from a
    // missing value.
    EXPECT_TRUE(stored.isStored(u"hideDockIcon"_s));
    EXPECT_FALSE(stored.isStored(u"heartbeatSpeed"_s)); // registered values stay out
}

} // namespace

namespace {

// A session bus of the test's own, so that no other test's glowmere holds the name.
class PrivateBus final
{
public:
    PrivateBus()
    {
        // Without forking, the daemon stays the process that QProcess knows, so freeze() and
        // kill() reach it; it prints its address as a line on standard output.
        m_daemon.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address"_s});
        // If the daemon is missing or slow the address stays empty, which the test checks before
        // it goes on.
        if (m_daemon.waitForReadyRead(10000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus(connectionName);
        // This has to be SIGKILL, which also ends a process stopped by freeze(); a SIGTERM would
        // stay pending.
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    QString address() const { return m_address; }
    // Connections are kept by name, so a repeated call gives the same connection again.
    QDBusConnection connection() const { return QDBusConnection::connectToBus(m_address, connectionName); }
    // The daemon answers nothing until it is killed.
    void freeze() { ::kill(static_cast<pid_t>(m_daemon.processId()), SIGSTOP); }

private:
    static inline const QString connectionName = u"private-test-bus"_s;
    QProcess m_daemon;
    QString m_address;
};

TEST(ApplicationProcessTest, AHugeBusArgumentIsRefusedAndQuittingWaitsForNoBus)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    {
        UserDefaults seed(config.filePath(u"Glowmere/Glowmere.plist"_s));
        seed.setValue(u"manualIPAddresses"_s, PlistValue(u"127.0.0.9"_s));
        seed.setValue(u"broadcastAddress"_s, PlistValue(u"127.0.0.255"_s));
        seed.setValue(u"automaticUpdateCheck"_s, PlistValue(false));
    }
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    QDBusConnection client = bus.connection();
    ASSERT_TRUE(client.isConnected());
    QProcess application;
    ASSERT_TRUE(AppTest::startApplication(application, config.path(),
                                          {{u"QT_QPA_PLATFORM"_s, u"offscreen"_s},
                                           {u"DBUS_SESSION_BUS_ADDRESS"_s, bus.address()},
                                           {u"GLOWMERE_CONSOLE_TEE"_s, u"1"_s}},
                                          QProcess::SeparateChannels));
    const QString service = u"org.glowmere.Glowmere"_s;
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.interface()->isServiceRegistered(service).value(); }, 20000));
    const auto perform = [&](const QString &name) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, u"/org/glowmere/Glowmere"_s,
                                                           u"org.glowmere.Glowmere.Application"_s, u"Perform"_s);
        call << name;
        // The call times out after 20 s, before the 21 s wait, so a missing answer comes back as
        // an error reply. Waiting on the event loop keeps the test from blocking.
        QDBusPendingCall pending = client.asyncCall(call, 20000);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 21000));
        return pending.reply();
    };

    // Far past what libdbus holds before it stops reading, which the connection must
    // take up again afterwards.
    EXPECT_EQ(perform(QString(100'000'000, u'x')).errorName(), u"org.freedesktop.DBus.Error.LimitsExceeded"_s);
    const QDBusMessage blink = perform(u"All blink"_s);
    EXPECT_EQ(blink.type(), QDBusMessage::ReplyMessage) << blink.errorMessage().toStdString();
    EXPECT_EQ(blink.arguments().value(0).toInt(), 1);

    bus.freeze();
    QElapsedTimer quitting;
    quitting.start();
    ::kill(static_cast<pid_t>(application.processId()), SIGTERM);
    const bool ended = application.waitForFinished(2000);
    EXPECT_TRUE(ended) << "still running " << quitting.elapsed() << " ms after SIGTERM";
    // Ends a child that hung, so that it does not outlive the test and its log can be read.
    if (!ended) {
        application.kill();
        application.waitForFinished(5000);
    }
    EXPECT_EQ(application.exitCode(), 0);
    const QByteArray log = application.readAllStandardError();
    EXPECT_TRUE(log.contains("a call of Perform was refused: it carries a text of 100000000 characters")) << log.constData();
    // The refused text alone has 100,000,000 characters, so a log below 100,000 cannot hold it.
    EXPECT_LT(log.size(), 100'000) << "the name reached the log";
    if (::testing::Test::HasFailure() && log.size() < 100'000)
        std::fprintf(stderr, "The application's log:\n%s\n", log.constData());
}

} // namespace
