#pragma once

#include <QBrush>
#include <QObject>
#include <QRectF>

class QPainter;
class QSlider;

// The drawing of one slider's bar as a colour gradient. A cell belongs to the slider
// it is installed on and replaces only the bar: the style still draws the handle and
// the tick marks. The gradient always starts at the slider's minimum end.
class SliderCell : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SliderCell)

public:
    ~SliderCell() override;

    // Makes `slider` draw its bar with `cell`. The slider takes the cell; a cell it
    // had before is deleted.
    static void install(QSlider *slider, SliderCell *cell);
    // The cell that `slider` draws its bar with, or none.
    static SliderCell *cellOf(const QObject *slider);

    // The slider the cell is installed on, or none. Its palette tells the dark
    // appearance and its inverted-appearance and layout-direction settings tell which
    // end of the bar is the minimum.
    QSlider *controlView() const;

    // Draws the bar in `rect`. A rectangle wider than high gives a horizontal bar 4
    // high, any other a vertical bar 4 wide; the rectangle keeps its origin. The bar
    // is a rounded rectangle (radii 2) filled with the cell's gradient at opacity 0.75
    // in the dark appearance, else 1. `flipped` is not used: the minimum end is
    // found from the slider, bottom for a vertical slider, left for a horizontal one
    // (mirrored by the slider's inverted appearance and right-to-left layout).
    void drawBarInsideFlipped(QPainter &painter, const QRectF &rect, bool flipped) const;

protected:
    SliderCell();

    // The gradient's colours from the minimum end to the maximum end, evenly spaced,
    // each at opacity `alpha`.
    virtual QList<QColor> gradientColours(float alpha) const = 0;
};
