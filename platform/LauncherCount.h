#pragma once

#include <QString>

// A count on the application's launcher icon, for the docks and task managers that
// read the launcher-entry signal of the session bus (com.canonical.Unity.LauncherEntry).
// Without a session bus, or with no launcher listening, nothing is shown and nothing
// fails. Main thread only.
class LauncherCount final
{
public:
    static constexpr const char *kInterface = "com.canonical.Unity.LauncherEntry";

    // `desktopFile` names the application's desktop entry ("glowmere.desktop").
    explicit LauncherCount(QString desktopFile);

    // Shows `count` on the icon; zero or less hides the count. A count that is already
    // shown is not sent again.
    void show(int count);

    QString applicationUri() const { return QStringLiteral("application://") + m_desktopFile; }

private:
    QString m_desktopFile;
    int m_shown = 0;
    bool m_sent = false;
};
