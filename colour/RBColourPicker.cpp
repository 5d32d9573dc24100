/*
 * Translates in both directions between the wheel's knob, given by angle and distance, and a
 * colour with a white temperature. getColor() reads the controls and setColour() places them, so a
 * change to one formula needs the matching change in the other. Clicks, brightness changes and
 * knob moves meet in sliderChanged(), which hands a fresh getColor() to the delegate. Whites mode
 * overwrites m_kelvin from the knob, while colours mode only carries it along.
 */
#include "colour/RBColourPicker.h"

#include "colour/ColourPickerView.h"
#include "colour/XQCircularSlider.h"

#include <QAbstractButton>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

namespace {

// A colour more saturated than this is not a white.
constexpr float WhiteSaturation = 0.01f;

} // namespace

RBColourPicker::RBColourPicker(QObject *parent) : QObject(parent), m_view(new ColourPickerView)
{
    // clicked is not emitted by setChecked(), so code that checks a button must call
    // handleControl() itself. The slider's valueChanged also fires for values set by code.
    connect(whitesButton(), &QAbstractButton::clicked, this, [this] { handleControl(whitesButton()); });
    connect(coloursButton(), &QAbstractButton::clicked, this, [this] { handleControl(coloursButton()); });
    connect(brightnessSlider(), &QSlider::valueChanged, this, [this] { handleControl(brightnessSlider()); });
    awakeFromNib();
}

RBColourPicker::~RBColourPicker()
{
    if (m_view && !m_view->parent())
        delete m_view.data();
}

XQCircularSlider *RBColourPicker::mainSlider() const { return m_view ? m_view->wheel() : nullptr; }
QSlider *RBColourPicker::brightnessSlider() const { return m_view ? m_view->brightnessSlider() : nullptr; }
QAbstractButton *RBColourPicker::whitesButton() const { return m_view ? m_view->whitesButton() : nullptr; }
QAbstractButton *RBColourPicker::coloursButton() const { return m_view ? m_view->coloursButton() : nullptr; }

void RBColourPicker::awakeFromNib()
{
    XQCircularSlider *wheel = mainSlider();
    if (!wheel)
        return;
    wheel->resetToInitialSettings();
    wheel->setAllowsCenterPoint(true);
    wheel->setAllowsNonEdgePositions(true);
    wheel->setAppearance(XQCircularSlider::AutomaticTint);
    wheel->setTarget(this);
    wheel->setAction([this](XQCircularSlider *sender) { sliderChanged(sender); });
    wheel->setEnabled(true);
    wheel->setAngleUnits(XQCircularSlider::DegreesClockwiseFromTop);
    handleControl(whitesButton());
    handleControl(brightnessSlider());
    // Set last, because the calls above re-read the temperature from the knob, where rounding may
    // leave it slightly off the default.
    m_kelvin = WarmthColour::DefaultKelvin;
}

float RBColourPicker::brightness() const
{
    const QSlider *slider = brightnessSlider();
    return slider ? static_cast<float>(slider->value()) / static_cast<float>(ColourPickerView::BrightnessSteps) : 1.0f;
}

void RBColourPicker::setBrightnessControls(float brightness)
{
    if (!std::isfinite(brightness))
        return;
    if (QSlider *slider = brightnessSlider()) {
        // Unblocked, valueChanged would run handleControl() and report a brightness set by code
        // back to the delegate.
        const QSignalBlocker quiet(slider);
        slider->setValue(static_cast<int>(std::lround(brightness * ColourPickerView::BrightnessSteps)));
    }
    if (XQCircularSlider *wheel = mainSlider())
        wheel->setBrightness(brightness);
}

void RBColourPicker::redrawWheel()
{
    if (XQCircularSlider *wheel = mainSlider())
        wheel->update();
}

WarmthColour RBColourPicker::getColor()
{
    const XQCircularSlider *wheel = mainSlider();
    float angle = 0.0f;
    float distance = 0.0f;
    float x = 0.0f;
    if (wheel) {
        wheel->getAngleAndDistance(&angle, &distance);
        wheel->getXOffsetAndYOffset(&x, nullptr);
    }
    // Turns a clockwise angle from the top into a counter-clockwise hue from the right: 0, the
    // top, becomes -90, then 270, then 90, a hue of 0.25. The right edge gives 360, the same red
    // as 0.
    float hueAngle = angle - 90.0f;
    if (hueAngle < 0.0f)
        hueAngle += 360.0f;
    hueAngle = 360.0f - hueAngle;

    WarmthColour colour;
    if (isPickingWhites()) {
        // The left edge is the coolest white, the right edge the warmest.
        const float kelvin = ((x + 1.0f) * -0.5f + 1.0f) * 6500.0f + 2500.0f;
        // Asking for the colour changes the picker's state in whites mode: a knob at x = 0.5
        // stores 0.25 * 6500 + 2500 = 4125 K.
        m_kelvin = static_cast<qint64>(kelvin);
        colour = WarmthColour::fromWhite(brightness(), 1.0f, WarmthColour::Space::DeviceWhite);
    } else {
        colour = WarmthColour::fromHsb(hueAngle / 360.0f, distance, brightness(), 1.0f, WarmthColour::Space::DeviceRGB);
    }
    colour.setKelvin(m_kelvin);
    return colour;
}

void RBColourPicker::setColour(const WarmthColour &colour)
{
    // handleControl() calls back into setColour(), but by then the wheel has left whites mode, so
    // the nesting ends there.
    if (isPickingWhites() && colour.saturationComponent() > WhiteSaturation) {
        if (QAbstractButton *colours = coloursButton()) {
            colours->setChecked(true); // the exclusive group turns the whites button off
            handleControl(colours);
        }
    }
    // Taken after a switch to colours mode, which reads the temperature from the knob
    // it leaves: the colour's own temperature wins.
    if (colour.hasUsableKelvin())
        m_kelvin = *colour.kelvin();
    if (XQCircularSlider *wheel = mainSlider()) {
        if (isPickingWhites()) {
            // The inverse of getColor()'s temperature formula: 3500 K gives 2250 / 3250, about
            // 0.69 to the right, and 9000 K gives -1, the left edge. The sign becomes the angle,
            // the size the distance.
            const float place = (6500.0f - static_cast<float>(m_kelvin - 2500) - 3250.0f) / 3250.0f;
            wheel->setAngleAndDistance(place >= 0.0f ? 90.0f : 270.0f, std::abs(place));
        } else {
            float angle = 450.0f - 360.0f * colour.hueComponent();
            if (angle >= 360.0f)
                angle -= 360.0f;
            wheel->setAngleAndDistance(angle, colour.saturationComponent());
        }
    }
    setBrightnessControls(colour.brightnessComponent());
}

void RBColourPicker::handleControl(QObject *sender)
{
    // Read before any switch of mode: when whites mode is being left, this call saves the knob's
    // temperature in m_kelvin.
    WarmthColour colour = getColor();
    XQCircularSlider *wheel = mainSlider();
    if (!wheel)
        return;
    if (sender && sender == whitesButton()) {
        colour = WarmthColour::fromWhite(brightness(), 1.0f, WarmthColour::Space::DeviceWhite);
        // The mode has to change before setColour(), which decides by it whether the knob shows a
        // temperature or a hue and saturation.
        wheel->setWhites(true);
        setColour(colour);
        redrawWheel();
    } else if (sender && sender == coloursButton()) {
        wheel->setWhites(false);
        setColour(colour);
        redrawWheel();
    } else if (sender && sender == brightnessSlider()) {
        wheel->setBrightness(brightness());
        redrawWheel();
    }
    sliderChanged(wheel);
}

void RBColourPicker::sliderChanged(XQCircularSlider *)
{
    const WarmthColour colour = getColor();
    if (ColourPickerDelegate *delegate = m_delegate.get())
        delegate->userHasPickedColor(colour);
}

void RBColourPicker::switchToWhitesMode()
{
    if (QAbstractButton *whites = whitesButton()) {
        whites->setChecked(true); // the exclusive group turns the colours button off
        handleControl(whites);
    }
}

bool RBColourPicker::isPickingWhites() const
{
    const XQCircularSlider *wheel = mainSlider();
    return wheel && wheel->getWhites();
}

void RBColourPicker::setPickingWhites(bool whites)
{
    // Only the wheel's mode is set here: the buttons are not touched and sliderChanged() is not
    // called, unlike in switchToWhitesMode().
    if (XQCircularSlider *wheel = mainSlider())
        wheel->setWhites(whites);
}
