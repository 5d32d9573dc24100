/*
 * Parses both version strings into arrays of three numbers and lets array order decide, with text
 * that cannot be split into one to three parts answering false.
 */
#include "update/VersionComparison.h"

#include "foundation/PlistValue.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

using VersionParts = std::array<std::int32_t, 3>;

std::optional<VersionParts> versionParts(const QString &text)
{
    // Splitting an empty string yields one empty part, so without this test a missing version
    // would pass as 0.0.0.
    if (text.isEmpty())
        return std::nullopt;
    const QStringList parts = text.split(u'.');
    if (parts.size() > 3)
        return std::nullopt;
    VersionParts numbers{0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const qint64 value = integerFromText(parts.at(i));
        // Clamping comes before narrowing, since 4294967297 would otherwise wrap to 1.
        numbers[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(
            std::clamp<qint64>(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    }
    return numbers;
}

} // namespace

bool currentVersionIsHigherThanThisVersion(const QString &publishedVersion, const QString &thisVersion)
{
    const std::optional<VersionParts> published = versionParts(publishedVersion);
    const std::optional<VersionParts> current = versionParts(thisVersion);
    if (!published || !current)
        return false;
    // Arrays compare lexicographically: {2, 10, 0} beats {2, 9, 0}, and equal versions give false.
    return *published > *current;
}
