#pragma once

#include <QString>

// The application's version, as the build gives it: the release ("0.1.0") and the build
// number within it.
QString bundleShortVersion();
QString bundleBuildNumber();
// "<release> (<build>)", as the about box and the update check show it.
QString bundleVersionNumber();
