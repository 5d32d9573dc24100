/*
 * Paints a grip of small dots that follows the handle's longer side, and shows an open hand as the
 * cursor. The pattern is worked out from the current size at each paint, so it needs no stored
 * state.
 */
#include "panel/StripDragHandle.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr qreal kDotDiameter = 2.5;
// Measured from centre to centre, which leaves 2.5 between neighbouring dots.
constexpr qreal kDotPitch = 5.0;
constexpr int kDotRows = 2;

} // namespace

StripDragHandle::StripDragHandle(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::OpenHandCursor);
}

StripDragHandle::~StripDragHandle() = default;

QSize StripDragHandle::sizeHint() const
{
    return {40, 12};
}

void StripDragHandle::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Mid));

    // Dots along the longer side, kDotRows deep across the shorter one, centred.
    const bool across = width() >= height();
    const qreal length = across ? width() : height();
    const qreal depth = across ? height() : width();
    // At the hinted 40 by 12 this gives (40 - 5) / 5 = 7 dots, centred from 5 to 35, in rows at
    // 3.5 and 8.5. A handle too short for one still gets one dot.
    const int count = std::max(1, int((length - kDotPitch) / kDotPitch));
    const qreal alongStart = (length - (count - 1) * kDotPitch) / 2;
    const qreal acrossStart = (depth - (kDotRows - 1) * kDotPitch) / 2;
    for (int row = 0; row < kDotRows; ++row) {
        for (int dot = 0; dot < count; ++dot) {
            const qreal along = alongStart + dot * kDotPitch;
            const qreal side = acrossStart + row * kDotPitch;
            const QPointF centre = across ? QPointF(along, side) : QPointF(side, along);
            painter.drawEllipse(centre, kDotDiameter / 2, kDotDiameter / 2);
        }
    }
}
