#pragma once

#include <QString>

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

// The layout of an integer, or none for a value outside 0..3.
std::optional<LayoutTheme> layoutThemeFromInteger(qint64 value);

// The name of the strip template a layout builds its strips from.
QString stripTemplateName(LayoutTheme theme);

// The user default that keeps a layout's window size.
QString windowStateKey(LayoutTheme theme);
