/*
 * Maps a real range onto integer slider steps, with m_settingFromCode keeping knobMoved() from
 * rounding a value that code has just set.
 */
#include "effects/ValueSlider.h"

#include <algorithm>
#include <cmath>

ValueSlider::ValueSlider(double minimum, double maximum, QWidget *parent)
    : QSlider(Qt::Horizontal, parent), m_minimum(minimum), m_maximum(maximum), m_value(minimum)
{
    setRange(0, Steps);
    connect(this, &QSlider::valueChanged, this, &ValueSlider::knobMoved);
}

void ValueSlider::setDoubleValue(double value)
{
    m_value = std::isfinite(value) ? std::clamp(value, m_minimum, m_maximum) : m_minimum;
    m_settingFromCode = true;
    // Over a range of 0 to 2, 0.5 gives step 2500. setValue() emits valueChanged before returning,
    // hence the flag around it.
    setValue(static_cast<int>(std::lround((m_value - m_minimum) / (m_maximum - m_minimum) * Steps)));
    m_settingFromCode = false;
}

void ValueSlider::knobMoved(int step)
{
    if (m_settingFromCode)
        return;
    m_value = m_minimum + (m_maximum - m_minimum) * static_cast<double>(step) / Steps;
    Q_EMIT userChangedValue();
}
