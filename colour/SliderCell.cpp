/*
 * Gives a slider a gradient bar in place of its style's groove, while the base style still draws
 * the other parts. install() makes the cell a child of the slider and sets one style shared by
 * such sliders. When painting, that style finds the cell again with cellOf(), so it holds no state
 * per slider. The cell then draws the bar with the colours from gradientColours().
 */
#include "colour/SliderCell.h"

#include "colour/DarkAppearance.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QSlider>
#include <QStyleOptionSlider>

#include <cmath>

namespace {

constexpr float kBarThickness = 4.0f;
constexpr float kBarRadius = 2.0f;
constexpr float kDarkOpacity = 0.75f;

// Lets the base style draw everything of a slider but the groove, which the slider's
// cell draws, centred on the groove the style would have drawn.
class SliderCellStyle final : public QProxyStyle
{
public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        const auto *sliderOption = qstyleoption_cast<const QStyleOptionSlider *>(option);
        const SliderCell *cell = control == CC_Slider && sliderOption ? SliderCell::cellOf(widget) : nullptr;
        if (!cell || !(sliderOption->subControls & SC_SliderGroove)) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        QRectF groove = subControlRect(CC_Slider, sliderOption, SC_SliderGroove, widget);
        // drawBarInsideFlipped() keeps the rectangle's top or left edge and only thins it to the
        // bar, so the centring happens here: a groove 10 high moves down by 3. Both places must
        // test the direction alike; a square counts as vertical.
        if (groove.width() > groove.height())
            groove.translate(0, std::round((groove.height() - kBarThickness) / 2));
        else
            groove.translate(std::round((groove.width() - kBarThickness) / 2), 0);
        cell->drawBarInsideFlipped(*painter, groove, false);

        // Drawn after the bar, so that the handle lies on top of it.
        QStyleOptionSlider rest(*sliderOption);
        rest.subControls &= ~SC_SliderGroove;
        QProxyStyle::drawComplexControl(control, &rest, painter, widget);
    }
};

QStyle *sharedSliderCellStyle()
{
    // QWidget::setStyle() takes no ownership, so the application object owns the style. The
    // QPointer turns null when that object destroys it, and the next call makes a new one.
    static QPointer<SliderCellStyle> style;
    if (!style) {
        style = new SliderCellStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

} // namespace

SliderCell::SliderCell() = default;
SliderCell::~SliderCell() = default;

void SliderCell::install(QSlider *slider, SliderCell *cell)
{
    if (!slider || !cell)
        return;
    // The old cell goes first, as cellOf() expects a single cell per slider. Installing the same
    // cell again keeps it.
    if (SliderCell *old = cellOf(slider); old && old != cell)
        delete old;
    cell->setParent(slider);
    slider->setStyle(sharedSliderCellStyle());
    slider->update();
}

SliderCell *SliderCell::cellOf(const QObject *slider)
{
    return slider ? slider->findChild<SliderCell *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QSlider *SliderCell::controlView() const
{
    return qobject_cast<QSlider *>(parent());
}

void SliderCell::drawBarInsideFlipped(QPainter &painter, const QRectF &rect, bool flipped) const
{
    Q_UNUSED(flipped)
    const QSlider *slider = controlView();
    const float alpha = slider && isDarkAppearance(*slider) ? kDarkOpacity : 1.0f;

    const bool horizontal = rect.width() > rect.height();
    QRectF bar = rect;
    QPointF minimumEnd;
    QPointF maximumEnd;
    if (horizontal) {
        bar.setHeight(kBarThickness);
        // Inverted appearance and a right-to-left layout each swap the ends, and together they
        // cancel out. A vertical bar ignores the layout direction and has its minimum at the
        // bottom unless inverted.
        const bool mirrored =
            slider && slider->invertedAppearance() != (slider->layoutDirection() == Qt::RightToLeft);
        minimumEnd = mirrored ? bar.topRight() : bar.topLeft();
        maximumEnd = mirrored ? bar.topLeft() : bar.topRight();
    } else {
        bar.setWidth(kBarThickness);
        const bool minimumAtTop = slider && slider->invertedAppearance();
        minimumEnd = minimumAtTop ? bar.topLeft() : bar.bottomLeft();
        maximumEnd = minimumAtTop ? bar.bottomLeft() : bar.topLeft();
    }

    QLinearGradient gradient(minimumEnd, maximumEnd);
    const QList<QColor> colours = gradientColours(alpha);
    for (qsizetype index = 0; index < colours.size(); ++index) {
        // Spreads the colours evenly, three of them at 0, 0.5 and 1; a single colour goes to 0,
        // which avoids dividing by zero.
        const qreal position = colours.size() > 1 ? qreal(index) / qreal(colours.size() - 1) : 0.0;
        gradient.setColorAt(position, colours.at(index));
    }

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(bar, kBarRadius, kBarRadius);
    painter.restore();
}
