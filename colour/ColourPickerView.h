#pragma once

#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QSlider;
class XQCircularSlider;

// The colour picker's face: the 200 x 200 wheel, the brightness slider under it and the
// whites and colours buttons, of which one is always on (whites at first). Its size is
// fixed, so that a pop-over can take it as its content size.
class ColourPickerView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ColourPickerView)

public:
    // The brightness slider runs over this many steps from 0 to 1.
    static constexpr int BrightnessSteps = 10000;
    static constexpr int WheelSide = 200;

    explicit ColourPickerView(QWidget *parent = nullptr);
    ~ColourPickerView() override;

    XQCircularSlider *wheel() const { return m_wheel; }
    QSlider *brightnessSlider() const { return m_brightness; }
    QAbstractButton *whitesButton() const { return m_whites; }
    QAbstractButton *coloursButton() const { return m_colours; }

private:
    XQCircularSlider *m_wheel;
    QSlider *m_brightness;
    QAbstractButton *m_whites;
    QAbstractButton *m_colours;
    QButtonGroup *m_modes;
};
