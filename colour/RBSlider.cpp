#include "colour/RBSlider.h"

#include <QPointer>

RBSlider::RBSlider(Qt::Orientation orientation, QWidget *parent)
    : QSlider(orientation, parent), m_actionFilter(new ActionFilter([this] { fireFilteredAction(); }, this))
{
    setTracking(true);
    connect(this, &QSlider::valueChanged, this, [this] {
        if (m_inUserAction)
            handleChange();
    });
}

RBSlider::RBSlider(QWidget *parent) : RBSlider(Qt::Horizontal, parent) {}

// A value that changes while the slider handles an input event is the user's change;
// every other change was made by code.
template <typename Handler> void RBSlider::asUserAction(Handler handler)
{
    const bool outer = m_inUserAction;
    m_inUserAction = true;
    const QPointer<RBSlider> self(this);
    handler();
    if (self)
        m_inUserAction = outer;
}

void RBSlider::mousePressEvent(QMouseEvent *event)
{
    asUserAction([&] { QSlider::mousePressEvent(event); });
}

void RBSlider::mouseMoveEvent(QMouseEvent *event)
{
    asUserAction([&] { QSlider::mouseMoveEvent(event); });
}

void RBSlider::mouseReleaseEvent(QMouseEvent *event)
{
    asUserAction([&] { QSlider::mouseReleaseEvent(event); });
}

void RBSlider::keyPressEvent(QKeyEvent *event)
{
    asUserAction([&] { QSlider::keyPressEvent(event); });
}

void RBSlider::timerEvent(QTimerEvent *event)
{
    asUserAction([&] { QSlider::timerEvent(event); });
}

#if QT_CONFIG(wheelevent)
void RBSlider::wheelEvent(QWheelEvent *event)
{
    asUserAction([&] { QSlider::wheelEvent(event); });
}
#endif

void RBSlider::handleChange()
{
    // The target's immediate report may set this or other sliders' values from code;
    // those must not count as the user's.
    const bool outer = m_inUserAction;
    m_inUserAction = false;
    const QPointer<RBSlider> self(this);
    m_actionFilter->controlDidChange();
    if (FilteredTarget *target = m_filteredTarget.get())
        target->unfilteredAction(this);
    if (self)
        m_inUserAction = outer;
}

void RBSlider::fireFilteredAction()
{
    if (FilteredTarget *target = m_filteredTarget.get())
        target->handleControl(this);
}
