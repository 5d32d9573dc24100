#pragma once

#include "schedules/ChartBlocks.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

class QFontMetricsF;
class UserDefaults;

// The scale above the timeline chart: the shown days' names over their columns and the
// hours at the grid lines, as many as fit. It lies directly above a chart of the same
// width, so that its columns are the chart's.
class TimelineRuler final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TimelineRuler)

public:
    struct Label
    {
        QRectF rect;
        QString text;
    };

    // `defaults` holds the shown period; it must outlive the ruler.
    explicit TimelineRuler(const UserDefaults &defaults, QWidget *parent = nullptr);

    // The labels for a chart `width` wide showing `period`: the day names on the first
    // line, the hours on the second, none of them overlapping another.
    static QList<Label> labels(double width, const ChartBlocks::Period &period, const QFontMetricsF &metrics);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const UserDefaults &m_defaults;
};
