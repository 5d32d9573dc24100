#include "effects/EffectNodeSlider.h"

#include "effects/EffectRep.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

float unitInterval(float value)
{
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
}

} // namespace

EffectNodeSlider::EffectNodeSlider(QWidget *parent) : RBColorWell(parent)
{
    resize(preferredWidth, preferredHeight);
}

void EffectNodeSlider::paintEvent(QPaintEvent *)
{
    const qreal w = width();
    const qreal h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath outline;
    outline.moveTo(1, 1);
    outline.lineTo(w - 1, 1);
    outline.lineTo(w - 1, h * 2 / 3);
    outline.lineTo(w / 2, h - 1);
    outline.lineTo(1, h * 2 / 3);
    outline.closeSubpath();
    painter.setPen(QPen(Qt::darkGray, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);

    // The swatch fills the upper half: the colour at full brightness over a light
    // grey, as opaque as the colour is bright.
    const QRectF swatch = QRectF(1, 1, w, h / 2).adjusted(2, 2, -2, -2);
    const WarmthColour &colour = color();
    painter.fillRect(swatch, QColor::fromRgbF(0.9f, 0.9f, 0.9f));
    painter.fillRect(swatch, QColor::fromHsvF(unitInterval(colour.hueComponent()),
                                              unitInterval(colour.saturationComponent()), 1.0f,
                                              unitInterval(colour.brightnessComponent())));
}

bool EffectNodeSlider::inUpperHalf(const QMouseEvent &event) const
{
    return event.position().y() < height() / 2.0;
}

void EffectNodeSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || inUpperHalf(*event)) {
        m_shouldDrag = false;
        RBColorWell::mousePressEvent(event);
        return;
    }
    m_lastDragLocation = mapToParent(event->position().toPoint());
    m_shouldDrag = true;
    event->accept();
}

// A press on the handle keeps dragging the marker wherever the pointer goes; a press
// on the well stays the well's.
void EffectNodeSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_shouldDrag) {
        RBColorWell::mouseMoveEvent(event);
        return;
    }
    const QPoint current = mapToParent(event->position().toPoint());
    dragHandleBy(current.x() - m_lastDragLocation.x());
    m_lastDragLocation = current;
    sendAction();
}

void EffectNodeSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_shouldDrag)
        RBColorWell::mouseReleaseEvent(event);
    m_shouldDrag = false;
}

bool EffectNodeSlider::dragHandleBy(int dx)
{
    EffectRep *bar = m_parentRep;
    if (!bar || bar->width() <= 0)
        return false;
    const int half = preferredWidth / 2;
    const int newX = x() + dx;
    if (newX <= bar->x() - half || newX >= bar->x() + bar->width() - half)
        return false;
    move(newX, y());
    m_position = static_cast<double>(newX + half - bar->x()) / bar->width();
    bar->update();
    return true;
}

// The target hears of the move on the next turn of the event loop, once the drag
// event is done with.
void EffectNodeSlider::sendAction()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (action() && target())
                action()(this);
        },
        Qt::QueuedConnection);
}
