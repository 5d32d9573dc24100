/*
 * Turns the shown period into day names and hour labels and paints them. labels() is a pure
 * calculation from width, period and font metrics. paintEvent() calls it afresh on each paint with
 * the period read from the settings, so no label is kept between paints. Both it and the chart
 * measure from qvGanttChart::TitleWidth, which is what keeps the two in line.
 */
#include "schedules/TimelineRuler.h"

#include "foundation/UserDefaults.h"
#include "schedules/WeekdayMask.h"
#include "schedules/qvGanttChart.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// Room left between two hour labels.
constexpr double LabelGap = 6.0;

} // namespace

TimelineRuler::TimelineRuler(const UserDefaults &defaults, QWidget *parent)
    : QWidget(parent)
    , m_defaults(defaults)
{
    // The period is read only while painting, so a change to either of its two keys needs no more
    // than a repaint.
    connect(&m_defaults, &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == ChartBlocks::ShowWeekKey || key == ChartBlocks::SelectedWeekdayKey)
            update();
    });
}

QList<TimelineRuler::Label> TimelineRuler::labels(double width, const ChartBlocks::Period &period,
                                                   const QFontMetricsF &metrics)
{
    QList<Label> result;
    const int columns = period.hours();
    // Must stay the same division as the chart's geometryNow(). A width of 1020 over 168 hours
    // gives (1020 - 180) / 168 = 5 pixels an hour.
    const double columnWidth = (width - qvGanttChart::TitleWidth) / columns;
    // A widget no wider than the title column has no room for hours and gets no labels.
    if (columnWidth <= 0.0)
        return result;
    const double lineHeight = metrics.height();
    const QLocale locale;

    // The days, each centred over its 24 columns, in full where the name fits.
    const int days = columns / 24;
    int day = period.firstDay;
    for (int d = 0; d < days; ++d, day = WeekdayMask::dayAfter(day)) {
        const QRectF span(qvGanttChart::TitleWidth + 24 * d * columnWidth, 0.0, 24 * columnWidth, lineHeight);
        QString name = locale.dayName(WeekdayMask::dayOfWeek(day), QLocale::LongFormat);
        if (metrics.horizontalAdvance(name) > span.width())
            name = locale.dayName(WeekdayMask::dayOfWeek(day), QLocale::ShortFormat);
        result.append({span, metrics.elidedText(name, Qt::ElideRight, span.width())});
    }

    // The hours at the grid lines, every so many hours that their labels stand apart.
    const double labelWidth = metrics.horizontalAdvance(u"00"_s) + LabelGap;
    // Each step divides 24, so whichever is chosen, every midnight gets a label. With 5 pixel
    // columns and labels 20 wide, 3 * 5 = 15 is too narrow and 6 * 5 = 30 fits: 00, 06, 12, 18.
    constexpr std::array<int, 6> steps{1, 2, 3, 6, 12, 24};
    int step = steps.back();
    for (const int candidate : steps) {
        if (candidate * columnWidth >= labelWidth) {
            step = candidate;
            break;
        }
    }
    for (int hour = 0; hour < columns; hour += step) {
        const double x = qvGanttChart::TitleWidth + hour * columnWidth;
        // Centred on the grid line, so the first label reaches half its width into the title
        // column.
        result.append({QRectF(x - labelWidth / 2.0, lineHeight, labelWidth, lineHeight),
                       QString::asprintf("%02d", hour % 24)});
    }
    return result;
}

QSize TimelineRuler::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return {static_cast<int>(qvGanttChart::TitleWidth), static_cast<int>(std::ceil(2.0 * metrics.height()))};
}

void TimelineRuler::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetricsF metrics(font());
    for (const Label &label : labels(width(), ChartBlocks::periodFromSettings(m_defaults), metrics))
        painter.drawText(label.rect, Qt::AlignCenter | Qt::TextSingleLine, label.text);
}
