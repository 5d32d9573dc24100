/*
 * Turns the stored setting into a mode and applies that mode as a window flag, falling back to the
 * taskbar when there is no tray.
 */
#include "app/ProcessMode.h"

#include "settings/PreferencesWindow.h"

#include "foundation/Log.h"
#include "foundation/UserDefaults.h"

#include <QWidget>

using namespace Qt::StringLiterals;

ProcessMode processModeFromDefaults(const UserDefaults &defaults)
{
    const QString &key = PreferencesWindow::hideDockIconKey;
    return defaults.isStored(key) && defaults.boolForKey(key) ? ProcessMode::MenuBarOnly : ProcessMode::Foreground;
}

void applyProcessMode(ProcessMode mode, QWidget *controlWindow, bool trayAvailable)
{
    if (!controlWindow)
        return;
    bool leaveTaskbar = mode == ProcessMode::MenuBarOnly;
    if (leaveTaskbar && !trayAvailable) {
        logLine(LogLevel::Error, u"\"hideDockIcon\" is on but there is no system tray; keeping the window in the taskbar"_s);
        leaveTaskbar = false;
    }
    // Qt hides a visible window when its flags change, which is why this belongs before the first
    // show.
    controlWindow->setWindowFlag(Qt::Tool, leaveTaskbar);
}
