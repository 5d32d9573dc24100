#pragma once

class QWidget;

// The receiver of a throttled control's reports: a control strip, the effect editor or
// the schedule editor. Implementers derive from QObject as well, so that a control can
// tell when its target has gone.
class FilteredTarget
{
public:
    virtual ~FilteredTarget() = default;

    // The coalesced report: at most one per 0.1 s; the receiver reads the control's
    // current value itself.
    virtual void handleControl(QWidget *control) = 0;
    // The immediate report of a throttled slider, on every change.
    virtual void unfilteredAction(QWidget *control) { static_cast<void>(control); }
};
