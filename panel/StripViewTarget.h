#pragma once

#include <QPointF>

class ControlStripView;

// What a strip view reports to the control strip that owns it: the drag of the strip
// by its handle, in order viewDidBeginDragging(), any number of viewDidMoveTo(), then
// viewDidFinishDragging(); and a double click on the view. Implementers derive from
// QObject as well, so that the view can tell when its target has gone.
class StripViewTarget
{
public:
    virtual ~StripViewTarget() = default;

    virtual void viewDidBeginDragging() = 0;
    // `mouse` is the mouse position in the strip container's widget coordinates.
    virtual void viewDidMoveTo(QPointF mouse) = 0;
    virtual void viewDidFinishDragging() = 0;
    virtual void doubleClick(ControlStripView *view) = 0;
};
