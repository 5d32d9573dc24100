/*
 * Supplies the bar's two gradient stops, with `alpha` applied to the white end only.
 */
#include "colour/brightnessSliderCell.h"

#include <QColor>

QList<QColor> brightnessSliderCell::gradientColours(float alpha) const
{
    return {QColor(Qt::transparent), QColor::fromRgbF(1.0f, 1.0f, 1.0f, alpha)};
}
