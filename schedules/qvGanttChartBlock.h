#pragma once

#include "foundation/WeakDelegate.h"
#include "schedules/qvGanttChartDelegate.h"

#include <QPointer>
#include <QRectF>

#include <memory>

class Action;
class qvGanttChart;

// A block as the chart drew it, kept for hit-testing until the next drawing: its frame
// in the chart's coordinates and the schedules at its two ends.
class qvGanttChartBlock final : public std::enable_shared_from_this<qvGanttChartBlock>
{
    Q_DISABLE_COPY_MOVE(qvGanttChartBlock)

public:
    qvGanttChartBlock(const QRectF &frame, qvGanttChart *chart, WeakDelegate<qvGanttChartDelegate> delegate);

    const QRectF &frame() const { return m_frame; }
    // The chart that drew the block; null once it is gone.
    qvGanttChart *chart() const { return m_chart; }

    const std::shared_ptr<Action> &fromAction() const { return m_fromAction; }
    void setFromAction(std::shared_ptr<Action> action) { m_fromAction = std::move(action); }
    const std::shared_ptr<Action> &toAction() const { return m_toAction; }
    void setToAction(std::shared_ptr<Action> action) { m_toAction = std::move(action); }
    // The schedule of the end chosen by the last click.
    const std::shared_ptr<Action> &appropriateAction() const { return m_appropriateAction; }
    void setAppropriateAction(std::shared_ptr<Action> action) { m_appropriateAction = std::move(action); }
    qvGanttChartDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(WeakDelegate<qvGanttChartDelegate> delegate) { m_delegate = delegate; }

    // A click at `x` from the block's left edge: the left half chooses fromAction, the
    // right half toAction, and the delegate hears of it once the event has been handled.
    void mouseUp(double x);

private:
    QRectF m_frame;
    QPointer<qvGanttChart> m_chart;
    std::shared_ptr<Action> m_fromAction;
    std::shared_ptr<Action> m_toAction;
    std::shared_ptr<Action> m_appropriateAction;
    WeakDelegate<qvGanttChartDelegate> m_delegate;
};
