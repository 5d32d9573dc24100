#pragma once

#include "colour/SliderCell.h"

// The hue slider's bar: the colour wheel's hues at full saturation, red at both ends.
class HueSliderCell final : public SliderCell
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HueSliderCell)

public:
    HueSliderCell() = default;

protected:
    QList<QColor> gradientColours(float alpha) const override;
};
