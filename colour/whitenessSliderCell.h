#pragma once

#include "colour/SliderCell.h"

// The whiteness slider's bar: from the fully saturated hue at the minimum end to
// white at the maximum end.
class whitenessSliderCell final : public SliderCell
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(whitenessSliderCell)

public:
    whitenessSliderCell() = default;

    // The hue 0..1 of the saturated end. Setting it does not redraw the slider.
    float saturatedHueComponent() const { return m_saturatedHueComponent; }
    void setSaturatedHueComponent(float hue);

protected:
    QList<QColor> gradientColours(float alpha) const override;

private:
    float m_saturatedHueComponent = 0.0f;
};
