/*
 * Paints a round checkable button in layers: an optional grey backing, the filled and rimmed oval,
 * then two images. The tint is fetched through the colour well's function during painting, so
 * whatever that function captures must stay valid as long as the button can paint. tint() limits
 * the values before they reach QColor.
 */
#include "colour/RBOnOffButton.h"

#include "colour/DarkAppearance.h"
#include "colour/NamedImage.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal kDisabledOpacity = 0.35;

float unitInterval(float value)
{
    // std::clamp would let a NaN through, so it becomes 0 here, and so does an infinity.
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
}

QColor deviceWhite(float level, float alpha = 1.0f)
{
    return QColor::fromRgbF(level, level, level, alpha);
}

} // namespace

RBOnOffButton::RBOnOffButton(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
}

RBOnOffButton::~RBOnOffButton() = default;

void RBOnOffButton::setColourWell(ColourWell well)
{
    m_colourWell = std::move(well);
}

QSize RBOnOffButton::sizeHint() const
{
    return {40, 40};
}

OnOffTint RBOnOffButton::tint() const
{
    if (!m_colourWell)
        return {};
    const OnOffTint colour = m_colourWell();
    return {unitInterval(colour.hue), unitInterval(colour.saturation), unitInterval(colour.brightness)};
}

void RBOnOffButton::paintEvent(QPaintEvent *)
{
    const QRectF bounds = rect();
    const float insetX = float(bounds.width()) / 5.0f;
    const float insetY = float(bounds.height()) / 5.0f;
    const QRectF oval = bounds.adjusted(insetX, insetY, -insetX, -insetY);
    const bool pressed = isDown();
    const bool dark = isDarkAppearance(*this);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!isEnabled())
        painter.setOpacity(kDisabledOpacity);

    QColor fill;
    if (isChecked()) {
        if (dark) {
            painter.setPen(Qt::NoPen);
            // The tint drawn over this is translucent for a dim colour; the grey keeps a dark
            // window from showing through.
            painter.setBrush(deviceWhite(0.66f));
            painter.drawEllipse(oval);
        }
        const OnOffTint colour = tint();
        // The well's brightness serves as the alpha, not as the HSV value: at brightness 0.5 the
        // tint is half transparent. Pressing darkens the value instead.
        fill = QColor::fromHsvF(colour.hue, colour.saturation * 0.33f, pressed ? 0.6f : 1.0f, colour.brightness);
    } else {
        fill = dark && !pressed ? palette().color(QPalette::Shadow) : deviceWhite(0.6f);
    }

    painter.setBrush(fill);
    painter.setPen(QPen(deviceWhite(0.5f), 1.0));
    painter.drawEllipse(oval);

    const QSize imageSize = oval.size().toSize();
    for (const QString &name : {u"colorPickerGlow"_s, isChecked() ? u"power"_s : u"power-reversed"_s}) {
        const QPixmap image = namedImage(name, imageSize);
        if (!image.isNull())
            painter.drawPixmap(oval, image, image.rect());
    }
}
