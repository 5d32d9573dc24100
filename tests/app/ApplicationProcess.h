#pragma once

// Starts the real glowmere program for a test: its settings under `configHome`, the
// loopback fence on, its output on the test's own (unless `channels` says otherwise),
// and the extra environment given.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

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

} // namespace AppTest
