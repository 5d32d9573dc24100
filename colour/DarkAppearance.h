#pragma once

class QPalette;
class QWidget;

// The dark appearance is told by the palette: a window colour darker than middle grey.
bool isDarkAppearance(const QPalette &palette);
bool isDarkAppearance(const QWidget &widget);
