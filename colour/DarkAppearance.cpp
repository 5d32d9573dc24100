/*
 * Compares the window colour's HSL lightness, 0 to 255, with 128: 127 is dark, 128 is not.
 */
#include "colour/DarkAppearance.h"

#include <QPalette>
#include <QWidget>

bool isDarkAppearance(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

bool isDarkAppearance(const QWidget &widget)
{
    return isDarkAppearance(widget.palette());
}
