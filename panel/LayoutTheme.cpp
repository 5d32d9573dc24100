/*
 * Maps each layout value to its title, strip template name and window state key through one
 * constexpr table, so the three public getters share a single lookup and differ only in the field
 * they read.
 */
#include "panel/LayoutTheme.h"

#include <array>

namespace {

struct ThemeNames
{
    const char16_t *title;
    const char16_t *stripTemplate;
    const char16_t *windowState;
};

// Indexed by layout value.
constexpr std::array<ThemeNames, 4> kThemeNames = {{
    {u"Classic", u"SingleControl", u"classicWindowState"},
    {u"Horizontal", u"HorizontalControl", u"horizontalWindowState"},
    {u"Box", u"SquareControl", u"boxWindowState"},
    {u"Thin", u"thinControl", u"thinWindowState"},
}};

const ThemeNames &namesOf(LayoutTheme theme)
{
    // at() throws std::out_of_range for a value without a row, so raw integers go through
    // layoutThemeFromInteger() first.
    return kThemeNames.at(static_cast<std::size_t>(theme));
}

} // namespace

std::optional<LayoutTheme> layoutThemeFromInteger(qint64 value)
{
    if (value < 0 || value >= qint64(kThemeNames.size()))
        return std::nullopt;
    return static_cast<LayoutTheme>(value);
}

QString layoutThemeTitle(LayoutTheme theme)
{
    return QString::fromUtf16(namesOf(theme).title);
}

QString stripTemplateName(LayoutTheme theme)
{
    return QString::fromUtf16(namesOf(theme).stripTemplate);
}

QString windowStateKey(LayoutTheme theme)
{
    return QString::fromUtf16(namesOf(theme).windowState);
}
