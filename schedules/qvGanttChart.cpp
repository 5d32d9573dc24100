#include "schedules/qvGanttChart.h"

#include "foundation/Log.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStringList>

#include <algorithm>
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

} // namespace

qvGanttChart::qvGanttChart(const UserDefaults &defaults, QWidget *parent)
    : QWidget(parent)
    , m_defaults(defaults)
{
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
    drawGrid(painter, geometry);
    drawTitles(painter, geometry);
    drawBlocks(painter, geometry);
}

void qvGanttChart::drawGrid(QPainter &painter, const Geometry &geometry) const
{
    // A line between the hour columns, and one under each row.
    QList<QLineF> lines;
    lines.reserve(geometry.columns + geometry.rows);
    for (int i = 0; i < geometry.columns; ++i) {
        const double x = TitleWidth + i * geometry.columnWidth;
        lines.append(QLineF(x, 0.0, x, geometry.height));
    }
    for (int row = 0; row < geometry.rows; ++row) {
        const double y = (row + 1) * geometry.rowHeight;
        lines.append(QLineF(0.0, y, geometry.width, y));
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(GridColour, 1.0));
    painter.drawLines(lines);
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
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(OutlineColour, 1.0));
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
            painter.setBrush(current);
            painter.drawRoundedRect(frame.adjusted(0.0, inset, 0.0, -inset), BlockRadius, BlockRadius);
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
