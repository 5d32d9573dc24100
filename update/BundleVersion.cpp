/*
 * Turns the version macros the build defines into strings, combined as "0.1.0 (42)" for display.
 */
#include "update/BundleVersion.h"

using namespace Qt::StringLiterals;

QString bundleShortVersion() { return QStringLiteral(GLOWMERE_VERSION); }

QString bundleBuildNumber() { return QStringLiteral(GLOWMERE_BUILD_NUMBER); }

QString bundleVersionNumber() { return u"%1 (%2)"_s.arg(bundleShortVersion(), bundleBuildNumber()); }
