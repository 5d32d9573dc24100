#include "schedules/qvGanttChart.h"

#include "foundation/Log.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A stored value as a fraction of `unit`, within 0..1.
float fraction(double value, double unit)
{
    const double part = value / unit;
    return std::isfinite(part) ? static_cast<float>(std::clamp(part, 0.0, 1.0)) : 0.0f;
}

QColor blockColour(const ChartBlockData &block)
{
    return QColor::fromHsvF(fraction(*block.colour, 65535.0), fraction(*block.saturation, 255.0), 1.0f,
                            fraction(*block.brightness, 255.0));
}

// The corners of a rectangle whose corners are cut by `r`, clockwise from the top left.
std::array<QPointF, 8> cutCorners(const QRectF &shape, double r)
{
    return {QPointF(shape.left() + r, shape.top()),     QPointF(shape.right() - r, shape.top()),
            QPointF(shape.right(), shape.top() + r),    QPointF(shape.right(), shape.bottom() - r),
            QPointF(shape.right() - r, shape.bottom()), QPointF(shape.left() + r, shape.bottom()),
            QPointF(shape.left(), shape.bottom() - r),  QPointF(shape.left(), shape.top() + r)};
}

// A block's shape: a rectangle with its corners cut by the block radius, filled with
// `fill` and outlined one pixel wide. At the size of a block it reads as the rounded
// rectangle it stands for, at a small part of the cost of a rounded path: a chart of
// hundreds of schedules draws thousands of blocks. The outline is filled as a ring,
// which costs less than stroking it.
void drawBlockShape(QPainter &painter, const QRectF &shape, const QBrush &fill)
{
    const double r = std::min({qvGanttChart::BlockRadius, shape.width() / 2.0, shape.height() / 2.0});
    const std::array<QPointF, 8> outer = cutCorners(shape, r);
    painter.setBrush(fill);
    painter.drawPolygon(outer.data(), static_cast<int>(outer.size()));
    if (shape.width() <= 2.0 || shape.height() <= 2.0) {
        painter.setBrush(qvGanttChart::OutlineColour);
        painter.drawPolygon(outer.data(), static_cast<int>(outer.size()));
        return;
    }
    const std::array<QPointF, 8> inner = cutCorners(shape.adjusted(1.0, 1.0, -1.0, -1.0), std::max(0.0, r - 1.0));
    std::array<QPointF, 18> ring;
    std::copy(outer.begin(), outer.end(), ring.begin());
    ring[8] = outer[0];
    std::copy(inner.begin(), inner.end(), ring.begin() + 9);
    ring[17] = inner[0];
    painter.setBrush(qvGanttChart::OutlineColour);
    painter.drawPolygon(ring.data(), static_cast<int>(ring.size()), Qt::OddEvenFill);
}

} // namespace

qvGanttChart::qvGanttChart(const UserDefaults &defaults, QWidget *parent)
    : QWidget(parent)
    , m_defaults(defaults)
{
}

void qvGanttChart::setPlaceholderText(const QString &text)
{
    m_placeholderText = text;
    update();
}

void qvGanttChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    draw(painter);
}

qvGanttChart::Geometry qvGanttChart::geometryNow() const
{
    Geometry geometry;
    geometry.width = width();
    geometry.height = height();
    if (qvGanttChartDelegate *delegate = m_delegate.get()) {
        geometry.columns = std::max(0, delegate->numberOfColumnsInGanttChart(this));
        geometry.rows = std::max(0, delegate->numberOfRowsInGanttChart(this));
    }
    if (geometry.columns > 0)
        geometry.columnWidth = (geometry.width - TitleWidth) / geometry.columns;
    if (geometry.rows > 0)
        geometry.rowHeight = geometry.height / geometry.rows;
    return geometry;
}

void qvGanttChart::draw(QPainter &painter)
{
    m_blocks.clear();
    const Geometry geometry = geometryNow();
    if (geometry.rows == 0 && !m_placeholderText.isEmpty()) {
        painter.save();
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(QRectF(0.0, 0.0, geometry.width, geometry.height), Qt::AlignCenter | Qt::TextWordWrap,
                         m_placeholderText);
        painter.restore();
        return;
    }
    drawGrid(painter, geometry);
    drawTitles(painter, geometry);
    drawBlocks(painter, geometry);
}

void qvGanttChart::drawGrid(QPainter &painter, const Geometry &geometry) const
{
    // A line between the hour columns, and one under each row: one pixel wide, drawn as
    // filled rectangles, the painter's fastest path (a week has 168 columns).
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int height = static_cast<int>(std::ceil(geometry.height));
    const int width = static_cast<int>(std::ceil(geometry.width));
    for (int i = 0; i < geometry.columns; ++i) {
        const int x = static_cast<int>(std::floor(TitleWidth + i * geometry.columnWidth));
        painter.fillRect(QRect(x, 0, 1, height), GridColour);
    }
    for (int row = 0; row < geometry.rows; ++row) {
        const int y = static_cast<int>(std::floor((row + 1) * geometry.rowHeight));
        painter.fillRect(QRect(0, y, width, 1), GridColour);
    }
    painter.restore();
}

void qvGanttChart::drawTitles(QPainter &painter, const Geometry &geometry) const
{
    qvGanttChartDelegate *delegate = m_delegate.get();
    if (!delegate)
        return;
    painter.save();
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(painter.font());
    for (int row = 0; row < geometry.rows; ++row) {
        const QRectF band(0.0, row * geometry.rowHeight, TitleWidth, geometry.rowHeight);
        // Names come from the lamps: drawn as plain text.
        const QString title = metrics.elidedText(delegate->qvGanttChartTitleForRow(this, row), Qt::ElideRight, TitleWidth);
        painter.drawText(band, Qt::AlignCenter | Qt::TextSingleLine, title);
    }
    painter.restore();
}

void qvGanttChart::drawBlocks(QPainter &painter, const Geometry &geometry)
{
    qvGanttChartDelegate *delegate = m_delegate.get();
    if (!delegate)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    const double inset = geometry.rowHeight * BlockInsetPart;
    // A block with neither colour nor a known effect keeps the fill of the block drawn
    // before it. Rows are drawn from the bottom up.
    QBrush current(Qt::white);
    EffectLooks looks;
    for (int row = geometry.rows - 1; row >= 0; --row) {
        const ChartBlockList rowBlocks = delegate->qvGanttChartDataForRow(this, row);
        if (Log::enabled(LogLevel::Packet)) {
            QStringList dump;
            for (const ChartBlockData &block : rowBlocks)
                dump << block.describe();
            logLine(LogLevel::Packet, u"drawing data for row %1 - (%2)"_s.arg(row).arg(dump.join(u", "_s)));
        }
        for (const ChartBlockData &block : rowBlocks) {
            const double x1 = TitleWidth + block.from * geometry.columnWidth;
            const double x2 = TitleWidth + block.to * geometry.columnWidth;
            const QRectF frame(x1, row * geometry.rowHeight, x2 - x1, geometry.rowHeight);
            auto hit = std::make_shared<qvGanttChartBlock>(frame, this, m_delegate);
            hit->setFromAction(block.fromAction);
            hit->setToAction(block.toAction);
            m_blocks.append(std::move(hit));

            if (block.effectID) {
                if (auto fill = effectFill(*block.effectID, x1, geometry, looks))
                    current = *fill;
            } else if (block.hasAllColourValues()) {
                current = QBrush(blockColour(block));
            }
            drawBlockShape(painter, frame.adjusted(0.0, inset, 0.0, -inset), current);
        }
    }
    painter.restore();
}

void qvGanttChart::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPointF position = event->position();
    for (const auto &block : std::as_const(m_blocks)) {
        if (block->frame().contains(position)) {
            block->mouseUp(position.x() - block->frame().left());
            break;
        }
    }
    event->accept();
}
