// A settings file that cannot be read: the application starts on the standard settings,
// keeps the file aside and tells the user once, in the window and in the console.
#include "app/ControlWindow.h"
#include "app/MainInterface.h"
#include "foundation/PlistFile.h"
#include "foundation/UserDefaults.h"
#include "tests/app/ApplicationProcess.h"
#include "tests/support/GuardedFifo.h"
#include "tests/support/RecordingAlerts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// {"é\0": 1} in binary form: a key the property-list library would stop the program on.
const QByteArray kKeyHoldingNul = QByteArray::fromHex(
    "62706c6973743030d101026200e900001001080b100000000000000101000000000000000300000000000000000000000000000012");

void writeFile(const QString &path, const QByteArray &bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList keptAside(const QString &settingsFile)
{
    const QFileInfo file(settingsFile);
    return file.dir().entryList({file.fileName() + u".corrupt-*"_s});
}

EngineRoom::Options loopbackOptions()
{
    EngineRoom::Options options;
    options.broadcastAddress = u"127.0.0.255"_s;
    return options;
}

TEST(SettingsRecovery, TheUserIsToldOnceWhereTheUnreadableFileWasKept)
{
    QTemporaryDir config;
    const QString file = config.filePath(u"Glowmere/Glowmere.plist"_s);
    writeFile(file, kKeyHoldingNul);
    UserDefaults defaults(file);
    defaults.setValue(u"automaticUpdateCheck"_s, false); // the launch check would leave this machine
    RecordingAlerts alerts;
    {
        MainInterface glowmere(defaults, loopbackOptions());
        glowmere.setAlertPresenter(&alerts);
        glowmere.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.asked.isEmpty(); }, 5000));
        QTest::qWait(100); // no second alert follows
        ASSERT_EQ(alerts.asked.size(), 1);
        ASSERT_EQ(keptAside(file).size(), 1);
        const QString aside = config.filePath(u"Glowmere/"_s + keptAside(file).at(0));
        const QString shown = alerts.asked.at(0).title + u'\n' + alerts.asked.at(0).text;
        EXPECT_TRUE(shown.contains(aside)) << shown.toStdString();
        EXPECT_TRUE(shown.contains(u"U+0000"_s)) << shown.toStdString();
        EXPECT_TRUE(glowmere.window().isVisible());
    }

    // The next start reads the new file and says nothing.
    UserDefaults again(file);
    RecordingAlerts quiet;
    MainInterface glowmere(again, loopbackOptions());
    glowmere.setAlertPresenter(&quiet);
    glowmere.start();
    QTest::qWait(200); // no alert follows
    EXPECT_TRUE(quiet.asked.isEmpty());
}

// What is no file at the settings path is never waited on nor replaced; the window
// says once what is there and why it is not read.
TEST(SettingsRecovery, WhatIsNoFileAtTheSettingsPathIsLeftAsItIsAndToldOfOnce)
{
    const struct {
        const char *name;
        bool pipe; // else a symbolic link that leads nowhere
        QString reason;
        bool (*intact)(const QFileInfo &);
    } cases[] = {
        {"named pipe", true, u"is a named pipe, not a file"_s,
         [](const QFileInfo &at) { return at.exists() && !at.isFile(); }},
        {"symbolic link that leads nowhere", false, u"which does not exist"_s,
         [](const QFileInfo &at) { return at.isSymLink(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir config;
        const QString file = config.filePath(u"Glowmere/Glowmere.plist"_s);
        ASSERT_TRUE(QDir().mkpath(config.filePath(u"Glowmere"_s)));
        std::optional<GuardedFifo> fifo;
        if (c.pipe)
            fifo.emplace(file);
        else
            ASSERT_TRUE(QFile::link(config.filePath(u"gone/Glowmere.plist"_s), file));
        QElapsedTimer clock;
        clock.start();
        UserDefaults defaults(file);
        // Not saved, but in effect for the run: the launch check would leave this machine.
        EXPECT_FALSE(defaults.setValue(u"automaticUpdateCheck"_s, false));
        RecordingAlerts alerts;
        MainInterface glowmere(defaults, loopbackOptions());
        glowmere.setAlertPresenter(&alerts);
        glowmere.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.asked.isEmpty(); }, 5000));
        EXPECT_LT(clock.elapsed(), 4000) << "the start waited";
        QTest::qWait(100); // no second alert follows
        ASSERT_EQ(alerts.asked.size(), 1);
        EXPECT_EQ(alerts.asked.at(0).title, u"Your settings could not be read"_s);
        EXPECT_TRUE(alerts.asked.at(0).text.contains(file)) << alerts.asked.at(0).text.toStdString();
        EXPECT_TRUE(alerts.asked.at(0).text.contains(c.reason)) << alerts.asked.at(0).text.toStdString();
        EXPECT_TRUE(glowmere.window().isVisible());
        EXPECT_TRUE(c.intact(QFileInfo(file)));
        EXPECT_TRUE(keptAside(file).isEmpty());
    }
}

TEST(SettingsRecovery, TheProgramStartsOnAFileThatWouldStopTheLibrary)
{
    QTemporaryDir config;
    const QString file = config.filePath(u"Glowmere/Glowmere.plist"_s);
    writeFile(file, kKeyHoldingNul);

    QProcess application;
    ASSERT_TRUE(AppTest::startApplication(application, config.path(), {{u"QT_QPA_PLATFORM"_s, u"offscreen"_s}},
                                          QProcess::SeparateChannels));
    ASSERT_TRUE(QTest::qWaitFor([&] { return AppTest::catchesSigterm(application.processId()); }, 20000))
        << application.readAllStandardError().toStdString();
    QTest::qWait(500); // the application keeps running
    EXPECT_EQ(application.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(application.processId()), SIGTERM);
    ASSERT_TRUE(application.waitForFinished(20000));
    EXPECT_EQ(application.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(application.exitCode(), 0);

    ASSERT_EQ(keptAside(file).size(), 1);
    QFile kept(config.filePath(u"Glowmere/"_s + keptAside(file).at(0)));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), kKeyHoldingNul);
    // The console took standard error before the settings were read, so the line about
    // them went to its window, not to the terminal.
    const QString terminal = QString::fromUtf8(application.readAllStandardError());
    EXPECT_FALSE(terminal.contains(u"moved it aside"_s)) << terminal.toStdString();
}

} // namespace
