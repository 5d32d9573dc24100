/*
 * Gives the bar the same three stops that coolToWarm() offers to other callers, so the two cannot
 * differ.
 */
#include "colour/warmthSliderCell.h"

#include <QColor>

QList<QColor> warmthSliderCell::gradientColours(float alpha) const
{
    return coolToWarm(alpha);
}

QList<QColor> warmthSliderCell::coolToWarm(float alpha)
{
    return {QColor::fromRgbF(0.717f, 0.921f, 0.996f, alpha), QColor::fromRgbF(1.0f, 1.0f, 1.0f, alpha),
            QColor::fromRgbF(0.996f, 0.808f, 0.565f, alpha)};
}
