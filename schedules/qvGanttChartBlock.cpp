#include "schedules/qvGanttChartBlock.h"

#include "schedules/qvGanttChart.h"

#include <QMetaObject>

qvGanttChartBlock::qvGanttChartBlock(const QRectF &frame, qvGanttChart *chart,
                                     WeakDelegate<qvGanttChartDelegate> delegate)
    : m_frame(frame)
    , m_chart(chart)
    , m_delegate(delegate)
{
}

void qvGanttChartBlock::mouseUp(double x)
{
    m_appropriateAction = x < m_frame.width() / 2.0 ? m_fromAction : m_toAction;
    if (!m_chart)
        return;
    // Queued on the chart, so the report comes after the mouse event and is dropped
    // should the chart go first. A second click before the report must not change
    // what the first one chose.
    QMetaObject::invokeMethod(
        m_chart.data(),
        [block = shared_from_this(), chosen = m_appropriateAction] {
            block->setAppropriateAction(chosen);
            if (qvGanttChartDelegate *delegate = block->delegate())
                delegate->clickInGantChartBlock(block);
        },
        Qt::QueuedConnection);
}
