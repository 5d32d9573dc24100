#pragma once

#include "colour/ActionFilter.h"
#include "colour/FilteredTarget.h"
#include "foundation/WeakDelegate.h"

#include <QSlider>

// A slider that reports each change the user makes twice: at once with
// unfilteredAction(), for feedback on screen, and through its ActionFilter with
// handleControl(), for the work that reaches the lamps. Values set from code report
// nothing, or every lamp report applied to the controls would be echoed to the lamp.
class RBSlider final : public QSlider
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RBSlider)

public:
    explicit RBSlider(Qt::Orientation orientation, QWidget *parent = nullptr);
    explicit RBSlider(QWidget *parent = nullptr);

    // The receiver of both reports; may be empty, and may go away at any time.
    void setFilteredTarget(WeakDelegate<FilteredTarget> target) { m_filteredTarget = target; }
    FilteredTarget *filteredTarget() const { return m_filteredTarget.get(); }

    ActionFilter *actionFilter() const { return m_actionFilter; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // The steps of a press held on the groove come from the slider's repeat timer.
    void timerEvent(QTimerEvent *event) override;
#if QT_CONFIG(wheelevent)
    void wheelEvent(QWheelEvent *event) override;
#endif

private:
    void handleChange();
    void fireFilteredAction();
    template <typename Handler> void asUserAction(Handler handler);

    ActionFilter *m_actionFilter;
    WeakDelegate<FilteredTarget> m_filteredTarget;
    bool m_inUserAction = false;
};
