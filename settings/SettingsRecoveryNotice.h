#pragma once

class AlertPresenter;
class UserDefaults;

// When the settings file could not be read at start, tells the user once: where the
// unreadable file was kept, or why what is at the settings path could not be read and
// was left as it is. Does nothing when the file was read (or there was none).
void tellOfUnreadSettings(const UserDefaults &defaults, AlertPresenter &alerts);
