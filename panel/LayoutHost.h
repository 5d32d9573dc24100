#pragma once

#include <QPointF>
#include <QSizeF>

class QWidget;

// The control window as the layout manager sees it: the strip container (its
// coordinate direction, width and size, and the strip views in it), the window's
// content size and limits, the scroll view around the container and the screen the
// window is on. The panel implements it.
class LayoutHost
{
public:
    virtual ~LayoutHost() = default;

    // The strip container's coordinates run top-down when flipped, else bottom-up.
    virtual void setStripContainerFlipped(bool flipped) = 0;
    virtual float stripContainerWidth() const = 0;
    // Keeps the container's origin.
    virtual void setStripContainerSize(QSizeF size) = 0;
    // Moves a strip view, animated, to `origin` in the container's coordinates.
    virtual void moveStripView(QWidget *view, QPointF origin) = 0;

    virtual QSizeF windowContentSize() const = 0;
    virtual void setWindowContentSize(QSizeF size, QSizeF minimum, QSizeF maximum) = 0;
    virtual QSizeF screenSize() const = 0;

    virtual float scrollViewHeight() const = 0;
    // The room a scroll bar takes from the strips while it shows (0 for scroll bars
    // that float over the content).
    virtual float scrollerExtent() const = 0;
    virtual void setScrollers(bool horizontal, bool vertical) = 0;
};
