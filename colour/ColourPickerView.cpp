/*
 * Builds the picker's controls as child widgets and lays them out by hand from top to bottom, with
 * no layout object. A running y carries each row's top to the next, and the final y gives the
 * fixed height. Nothing is connected here: users reach the controls through the accessors.
 */
#include "colour/ColourPickerView.h"

#include "colour/SliderCell.h"
#include "colour/XQCircularSlider.h"
#include "colour/brightnessSliderCell.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QSlider>

using namespace Qt::StringLiterals;

namespace {

constexpr int Margin = 10;
constexpr int SliderHeight = 22;
constexpr int ButtonHeight = 28;
constexpr int Gap = 6;

} // namespace

ColourPickerView::ColourPickerView(QWidget *parent)
    : QWidget(parent)
    , m_wheel(new XQCircularSlider(this))
    , m_brightness(new QSlider(Qt::Horizontal, this))
    , m_whites(new QPushButton(u"Whites"_s, this))
    , m_colours(new QPushButton(u"Colours"_s, this))
    , m_modes(new QButtonGroup(this))
{
    const int width = WheelSide + 2 * Margin;
    m_wheel->setGeometry(Margin, Margin, WheelSide, WheelSide);
    // With the current constants the slider starts at 10 + 200 + 6 = 216, the buttons at 216 + 22
    // + 6 = 244, and the view is 220 wide and 244 + 28 + 10 = 282 high.
    int y = Margin + WheelSide + Gap;
    m_brightness->setObjectName(u"brightnessSlider"_s);
    m_brightness->setRange(0, BrightnessSteps);
    // The range must be set first: QSlider clamps a value to its current range, which ends at 99
    // by default.
    m_brightness->setValue(BrightnessSteps);
    m_brightness->setGeometry(Margin, y, WheelSide, SliderHeight);
    SliderCell::install(m_brightness, new brightnessSliderCell);
    y += SliderHeight + Gap;
    // Two buttons of 97 and the gap of 6 fill the wheel's width of 200 exactly.
    const int buttonWidth = (WheelSide - Gap) / 2;
    for (QAbstractButton *button : {m_whites, m_colours}) {
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        m_modes->addButton(button);
    }
    m_whites->setObjectName(u"whitesButton"_s);
    m_colours->setObjectName(u"coloursButton"_s);
    m_modes->setExclusive(true);
    m_whites->setChecked(true);
    m_whites->setGeometry(Margin, y, buttonWidth, ButtonHeight);
    m_colours->setGeometry(Margin + buttonWidth + Gap, y, buttonWidth, ButtonHeight);
    setFixedSize(width, y + ButtonHeight + Margin);
}

ColourPickerView::~ColourPickerView() = default;
