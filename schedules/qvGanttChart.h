#pragma once

#include "foundation/PlistValue.h"
#include "foundation/WeakDelegate.h"
#include "schedules/qvGanttChartBlock.h"
#include "schedules/qvGanttChartDelegate.h"

#include <QBrush>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class UserDefaults;

// The timeline chart: one row per lamp with its title on the left, a grid of hour
// columns for the shown day or week, and a rounded block for each span during which a
// lamp is on, filled with its colour (as opaque as it is bright) or with the pattern of
// the effect that runs. Everything it draws comes from its delegate; a click on a
// block is reported to the delegate with the schedule at the clicked end.
class qvGanttChart final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(qvGanttChart)

public:
    static constexpr double TitleWidth = 180.0;
    static constexpr double EffectImageHeight = 10.0;
    static constexpr double SecondsPerDay = 86400.0;
    // The block shape is inset from its row by this part of the row's height, top and bottom.
    static constexpr double BlockInsetPart = 1.0 / 15.0;
    static constexpr double BlockRadius = 2.0;
    static inline const QColor GridColour = QColor::fromRgbF(0.85f, 0.85f, 0.85f);
    static inline const QColor OutlineColour = QColor::fromRgbF(0.5f, 0.5f, 0.5f);

    // `defaults` holds the effects; it must outlive the chart.
    explicit qvGanttChart(const UserDefaults &defaults, QWidget *parent = nullptr);

    qvGanttChartDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(WeakDelegate<qvGanttChartDelegate> delegate) { m_delegate = delegate; }

    // The blocks of the last drawing, in drawing order: what a click is tested against.
    const QList<std::shared_ptr<qvGanttChartBlock>> &blocks() const { return m_blocks; }

    // Draws the whole chart at the widget's size.
    void draw(QPainter &painter);
    // Marks the chart for drawing; for the schedule window's controls.
    void refresh() { update(); }
    // What the chart says, in place of its grid, while it has no rows.
    void setPlaceholderText(const QString &text);
    const QString &placeholderText() const { return m_placeholderText; }

    // One cycle of the effect at the chart's time scale, 10 high; null when no stored
    // effect has the identifier.
    QImage imageForEffectID(const QString &effectID) const;
    // The first stored effect with the identifier.
    std::optional<PlistDict> effectFromID(const QString &effectID) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Geometry
    {
        double width = 0.0;
        double height = 0.0;
        int columns = 0;
        int rows = 0;
        double columnWidth = 0.0;
        double rowHeight = 0.0;
    };
    Geometry geometryNow() const;
    void drawGrid(QPainter &painter, const Geometry &geometry) const;
    void drawTitles(QPainter &painter, const Geometry &geometry) const;
    void drawBlocks(QPainter &painter, const Geometry &geometry);
    // What one drawing needs of an effect, looked up once per drawing.
    struct EffectLook
    {
        QImage cycle;
        bool loops = true;
        QColor lastColour;
    };
    using EffectLooks = QHash<QString, std::optional<EffectLook>>;
    // The fill of an effect's block that begins at `x1`; nothing when the effect is gone.
    std::optional<QBrush> effectFill(const QString &effectID, double x1, const Geometry &geometry,
                                     EffectLooks &looks) const;
    QImage effectImage(const PlistDict &record, int columns) const;

    const UserDefaults &m_defaults;
    WeakDelegate<qvGanttChartDelegate> m_delegate;
    QList<std::shared_ptr<qvGanttChartBlock>> m_blocks;
    QString m_placeholderText;
};
