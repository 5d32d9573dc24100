/*
 * Turns a class name from an interface template into a new slider cell, by exact, case-sensitive
 * comparison; an unmatched name, the empty one included, gives null.
 */
#include "colour/SliderCellByName.h"

#include "colour/brightnessSliderCell.h"
#include "colour/warmthSliderCell.h"
#include "colour/whitenessSliderCell.h"

using namespace Qt::StringLiterals;

SliderCell *makeSliderCell(QStringView className)
{
    if (className == u"whitenessSliderCell"_s)
        return new whitenessSliderCell;
    if (className == u"brightnessSliderCell"_s)
        return new brightnessSliderCell;
    if (className == u"warmthSliderCell"_s)
        return new warmthSliderCell;
    return nullptr;
}
