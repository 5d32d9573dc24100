#pragma once

#include <QRectF>
#include <Qt>

class QWidget;

// A pop-over window shown next to a view, as the colour wells use the one shared
// pop-over that holds the colour picker. Implementers derive from QObject too.
class PopoverInterface
{
public:
    virtual ~PopoverInterface() = default;

    // Shows the pop-over next to `rect` of `view` (in the view's coordinates), on the
    // side `edge` when there is room.
    virtual void showRelativeToRectOfViewPreferredEdge(const QRectF &rect, QWidget *view, Qt::Edge edge) = 0;
};
