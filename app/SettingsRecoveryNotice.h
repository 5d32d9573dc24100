#pragma once

class AlertPresenter;
class UserDefaults;

// When the settings file could not be read at start and was moved aside, tells the
// user once, with the path of the kept copy; does nothing otherwise.
void tellOfMovedAsideSettings(const UserDefaults &defaults, AlertPresenter &alerts);
