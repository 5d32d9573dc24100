#pragma once

#include "colour/SliderCell.h"

// The brightness slider's bar: from fully transparent at the minimum end to white at
// the maximum end.
class brightnessSliderCell final : public SliderCell
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(brightnessSliderCell)

public:
    brightnessSliderCell() = default;

protected:
    QList<QColor> gradientColours(float alpha) const override;
};
