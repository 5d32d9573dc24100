#pragma once

#include "colour/SliderCell.h"

// The warmth slider's bar: from a cool blue-white at the minimum end through white to
// a warm orange-white at the maximum end.
class warmthSliderCell final : public SliderCell
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(warmthSliderCell)

public:
    warmthSliderCell() = default;

    // Cool blue-white, white and warm orange-white, each at opacity `alpha`: the
    // colours of white light from the coolest to the warmest temperature.
    static QList<QColor> coolToWarm(float alpha);

protected:
    QList<QColor> gradientColours(float alpha) const override;
};
