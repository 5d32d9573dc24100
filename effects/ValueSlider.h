#pragma once

#include <QSlider>

// A horizontal slider over a range of real numbers. A value set from code is kept
// exactly (a stored slider position goes back into its record unchanged) until the
// user moves the knob; only the user's moves are signalled.
class ValueSlider final : public QSlider
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ValueSlider)

public:
    // The knob's steps across the range.
    static constexpr int Steps = 10000;

    ValueSlider(double minimum, double maximum, QWidget *parent = nullptr);

    double doubleValue() const { return m_value; }
    // Kept within the range; not finite gives the minimum.
    void setDoubleValue(double value);

Q_SIGNALS:
    void userChangedValue();

private:
    void knobMoved(int step);

    double m_minimum;
    double m_maximum;
    double m_value;
    bool m_settingFromCode = false;
};
