/*
 * Builds a two-stop bar whose first stop follows the stored hue, kept within the range
 * QColor::fromHsvF() accepts.
 */
#include "colour/whitenessSliderCell.h"

#include <QColor>

#include <algorithm>
#include <cmath>

void whitenessSliderCell::setSaturatedHueComponent(float hue)
{
    // std::clamp() would pass NaN through, so a hue that is not finite becomes 0 instead.
    m_saturatedHueComponent = std::isfinite(hue) ? std::clamp(hue, 0.0f, 1.0f) : 0.0f;
}

QList<QColor> whitenessSliderCell::gradientColours(float alpha) const
{
    return {QColor::fromHsvF(m_saturatedHueComponent, 1.0f, 1.0f, alpha), QColor::fromRgbF(1.0f, 1.0f, 1.0f, alpha)};
}
