#pragma once

#include <QString>

class QWidget;
class UserDefaults;

// Dock application versus menu-bar-only. With "hideDockIcon" stored as YES the
// control window leaves the taskbar and the tray icon carries the application;
// otherwise (also when the key is absent) the window is an ordinary one in the
// taskbar. Read once, at launch; a change takes effect at the next launch.
enum class ProcessMode { Foreground, MenuBarOnly };

ProcessMode processModeFromDefaults(const UserDefaults &defaults);

// Applies `mode` to the control window before it is first shown: menu-bar-only makes
// it a tool window, which X11 window managers keep out of the taskbar and the task
// switcher. Without a tray to carry the application, the window stays in the taskbar
// (and one log line says so), so that the user can always reach it.
void applyProcessMode(ProcessMode mode, QWidget *controlWindow, bool trayAvailable);
