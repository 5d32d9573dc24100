#pragma once

// Starts the real glowmere program for a test: its settings under `configHome`, the
// loopback fence on, its output on the test's own (unless `channels` says otherwise),
// and the extra environment given.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <csignal>
#include <initializer_list>
#include <utility>

namespace AppTest {

inline bool startApplication(QProcess &application, const QString &configHome,
                             std::initializer_list<std::pair<QString, QString>> extraEnvironment = {},
                             QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    environment.insert(QStringLiteral("GLOWMERE_LOOPBACK_ONLY"), QStringLiteral("1"));
    for (const auto &[name, value] : extraEnvironment)
        environment.insert(name, value);
    application.setProcessEnvironment(environment);
    application.setProcessChannelMode(channels);
    application.start(QStringLiteral(GLOWMERE_APPLICATION_PATH), {});
    return application.waitForStarted(10000);
}

// True once the running process has installed its SIGTERM handler (see
// /proc/<pid>/status): it is then far enough into its start to be stopped cleanly.
inline bool catchesSigterm(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1U;
    return false;
}

} // namespace AppTest
