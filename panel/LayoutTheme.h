#pragma once

#include <QString>

#include <array>
#include <optional>

// The four layouts of the control window. The values are those kept in the
// "currentTheme" user default and carried as tags by the layout menu items and the
// segments of the toolbar's layout control.
enum class LayoutTheme : int {
    Classic = 0,    // strips side by side, left to right
    Horizontal = 1, // strips stacked, top to bottom
    Box = 2,        // rows of strips, wrapping at the window's width
    Thin = 3,       // strips stacked, top to bottom, in a slimmer template
};

// The layouts in the order the View menu and the layout control list them.
inline constexpr std::array<LayoutTheme, 4> layoutThemesInOrder = {LayoutTheme::Classic, LayoutTheme::Horizontal,
                                                                   LayoutTheme::Box, LayoutTheme::Thin};

// The layout of an integer, or none for a value outside 0..3.
std::optional<LayoutTheme> layoutThemeFromInteger(qint64 value);

// The layout's name as menus and buttons show it: "Classic", "Horizontal", "Box", "Thin".
QString layoutThemeTitle(LayoutTheme theme);

// The name of the strip template a layout builds its strips from.
QString stripTemplateName(LayoutTheme theme);

// The user default that keeps a layout's window size.
QString windowStateKey(LayoutTheme theme);
