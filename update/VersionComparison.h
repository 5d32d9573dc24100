#pragma once

#include <QString>

// Whether a published version ("major", "major.minor" or "major.minor.patch") is newer
// than `thisVersion`, in the same form. Parts compare as numbers, one by one (so 2.10
// is newer than 2.9); a missing part counts as 0. Either version missing, or having
// more than three parts, makes the answer false. Each part is read by its leading
// integer (0 when it has none), held to 32 bits.
bool currentVersionIsHigherThanThisVersion(const QString &publishedVersion, const QString &thisVersion);
