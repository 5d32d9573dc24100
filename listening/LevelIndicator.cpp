/*
 * Paints a value as a row of segments, all lit parts in one colour. The setters only store a
 * number and ask for a repaint; the zone and the lit length are worked out from the stored numbers
 * when needed, so the setters may be called in any order.
 */
#include "listening/LevelIndicator.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

// A maximum below the minimum is raised to it, so the range is never negative. Both marks start at
// the maximum.
LevelIndicator::LevelIndicator(double minValue, double maxValue, QWidget *parent)
    : QWidget(parent)
    , m_min(minValue)
    , m_max(std::max(minValue, maxValue))
    , m_value(minValue)
    , m_warning(m_max)
    , m_critical(m_max)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

LevelIndicator::~LevelIndicator() = default;

void LevelIndicator::setValue(double value)
{
    // Kept unclamped: only the drawing is limited to the range, while zone() judges the number as
    // given.
    m_value = value;
    update();
}

void LevelIndicator::setWarningValue(double value)
{
    m_warning = value;
    update();
}

void LevelIndicator::setCriticalValue(double value)
{
    m_critical = value;
    update();
}

LevelIndicator::Zone LevelIndicator::zoneOf(double value, double warning, double critical)
{
    // Equal marks take this branch and leave no Warning zone. With warning 3 and critical 1 the
    // lower half applies: 4 is Normal, 2 is Warning, 1 is Critical.
    if (warning <= critical) {
        if (value >= critical)
            return Zone::Critical;
        return value >= warning ? Zone::Warning : Zone::Normal;
    }
    if (value <= critical)
        return Zone::Critical;
    return value <= warning ? Zone::Warning : Zone::Normal;
}

QSize LevelIndicator::sizeHint() const { return {160, 16}; }

void LevelIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A range of 2.5 gives three segments, and an empty range still gives one, which keeps the
    // division below valid.
    const int segments = std::max(1, static_cast<int>(std::ceil(m_max - m_min)));
    const double width = static_cast<double>(this->width()) / segments;
    const double lit = std::isfinite(m_value) ? std::clamp(m_value - m_min, 0.0, m_max - m_min) : 0.0;

    QColor fill;
    if (!isEnabled()) {
        fill = palette().color(QPalette::Disabled, QPalette::WindowText);
    } else {
        switch (zone()) {
        case Zone::Normal: fill = QColor(0x34, 0xc7, 0x59); break;
        case Zone::Warning: fill = QColor(0xff, 0xbf, 0x00); break;
        case Zone::Critical: fill = QColor(0xff, 0x3b, 0x30); break;
        }
    }
    const QColor outline = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Mid);
    for (int i = 0; i < segments; ++i) {
        const QRectF segment(i * width + 1.0, 1.0, width - 2.0, height() - 2.0);
        // With `lit` at 2.5, segments 0 and 1 are filled, segment 2 is half filled and the rest
        // get only their outline.
        const double share = std::clamp(lit - i, 0.0, 1.0);
        if (share > 0.0)
            painter.fillRect(QRectF(segment.topLeft(), QSizeF(segment.width() * share, segment.height())), fill);
        painter.setPen(outline);
        painter.drawRect(segment);
    }
}
