#pragma once

#include "colour/ColourPickerInterface.h"
#include "colour/WarmthColour.h"
#include "foundation/WeakDelegate.h"

#include <QObject>
#include <QPointer>

class ColourPickerView;
class QAbstractButton;
class QSlider;
class XQCircularSlider;

// The one colour picker that every colour well shows in the shared pop-over. Its wheel
// works in degrees, 0 at the top and clockwise, with the edge at distance 1:
// - colours mode: hue by angle with red at the right and hue growing counter-clockwise,
//   saturation by distance;
// - whites mode: the temperature by the knob's horizontal place only, 9000 K at the
//   left edge, 5750 K in the middle and 2500 K at the right edge.
// Every change of its controls is reported to its delegate, the well that opened it,
// as a colour carrying the picker's temperature. Main thread only.
class RBColourPicker final : public QObject, public ColourPickerInterface
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RBColourPicker)

public:
    explicit RBColourPicker(QObject *parent = nullptr);
    ~RBColourPicker() override;

    // The picker's view, made with it and set up. Whoever hosts it (a pop-over) takes
    // it over; the picker deletes it only when nothing has.
    ColourPickerView *view() const { return m_view; }
    XQCircularSlider *mainSlider() const;
    QSlider *brightnessSlider() const;
    QAbstractButton *whitesButton() const;
    QAbstractButton *coloursButton() const;

    // Brings the wheel back to a new slider's settings, configures it and starts in
    // whites mode at 3500 K. The constructor has run it.
    void awakeFromNib();

    // The action of the whites button, the colours button and the brightness slider.
    void handleControl(QObject *sender);
    // The wheel's action: the delegate receives getColor().
    void sliderChanged(XQCircularSlider *sender);
    // The colour at the wheel's position and the brightness slider's value, with the
    // picker's temperature; in whites mode the temperature is first read from the knob.
    WarmthColour getColor();

    void setColour(const WarmthColour &colour) override;
    void setDelegate(WeakDelegate<ColourPickerDelegate> delegate) override { m_delegate = delegate; }
    ColourPickerDelegate *delegate() const { return m_delegate.get(); }
    void switchToWhitesMode() override;
    bool isPickingWhites() const;
    void setPickingWhites(bool whites) override;

    qint64 kelvin() const { return m_kelvin; }

private:
    float brightness() const;
    void setBrightnessControls(float brightness);
    void redrawWheel();

    QPointer<ColourPickerView> m_view;
    qint64 m_kelvin = WarmthColour::DefaultKelvin;
    WeakDelegate<ColourPickerDelegate> m_delegate;
};
