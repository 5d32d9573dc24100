/*
 * Keeps the strip views on show in m_shown and moves them to the places a layout pass gives them.
 * A new view stays hidden and marked kUnplaced until its first moveStripView(), which places it at
 * once; later moves are animated. At rest a view's position is its pos(), during a move the
 * animation's end value, so code that asks where a view belongs must use restingGeometry().
 */
#include "panel/StripContainer.h"

#include <QEasingCurve>
#include <QPropertyAnimation>

using namespace Qt::StringLiterals;

namespace {

// Each move is an animation owned by the view it moves, named so that it can be found
// again.
constexpr QLatin1StringView kMoveName("stripContainerMove");
// Set on a view that has come into the container and not been placed yet.
constexpr char kUnplaced[] = "stripContainerUnplaced";

QPropertyAnimation *runningMove(const QWidget *view)
{
    auto *move = view->findChild<QPropertyAnimation *>(QString(kMoveName), Qt::FindDirectChildrenOnly);
    return move && move->state() == QAbstractAnimation::Running ? move : nullptr;
}

} // namespace

StripContainer::StripContainer(QWidget *parent) : QWidget(parent) {}

StripContainer::~StripContainer() = default;

QPointF StripContainer::widgetPositionFor(QPointF origin, QSizeF viewSize) const
{
    if (m_flipped)
        return origin;
    // In a container 300 high, a view 80 high at origin y = 0 lands at widget y = 220; converting
    // back gives 300 - 220 - 80 = 0.
    return {origin.x(), height() - origin.y() - viewSize.height()};
}

QPointF StripContainer::originOf(const QWidget *view) const
{
    // The conversion is its own inverse.
    return widgetPositionFor(view->pos(), view->size());
}

QList<QWidget *> StripContainer::stripViews() const
{
    QList<QWidget *> views;
    for (const QPointer<QWidget> &view : m_shown) {
        // Views deleted or moved to another parent since they were added drop out here.
        if (view && view->parentWidget() == this)
            views.append(view);
    }
    return views;
}

void StripContainer::addStripView(QWidget *view)
{
    if (!view)
        return;
    // Adding a view again moves it to the end of the order and leaves no duplicate.
    m_shown.removeAll(view);
    m_shown.append(view);
    if (view->parentWidget() != this) {
        view->setParent(this); // which hides it
        view->setProperty(kUnplaced, true);
        return;
    }
    // A view taken off show before it was ever placed still waits for moveStripView().
    if (!view->property(kUnplaced).toBool())
        view->show();
}

QList<QWidget *> StripContainer::takeStripViews()
{
    // Must be read before m_shown is cleared, as stripViews() builds its list from it.
    const QList<QWidget *> views = stripViews();
    m_shown.clear();
    for (QWidget *view : views) {
        stopMoving(view);
        view->hide();
    }
    return views;
}

void StripContainer::moveStripView(QWidget *view, QPointF origin)
{
    if (!view)
        return;
    const QPoint target = widgetPositionFor(origin, view->size()).toPoint();
    if (view->property(kUnplaced).toBool()) {
        view->setProperty(kUnplaced, QVariant());
        view->move(target);
        view->show();
        return;
    }
    QPropertyAnimation *move = runningMove(view);
    // A repeated layout pass with the same target lets the move run on; starting anew would
    // restart its duration and easing.
    if (move && move->endValue().toPoint() == target)
        return;
    // The old move has to go first, or two animations would set the same position.
    stopMoving(view);
    if (m_moveMilliseconds <= 0 || view->pos() == target) {
        view->move(target);
        return;
    }
    move = new QPropertyAnimation(view, "pos", view);
    move->setObjectName(QString(kMoveName));
    move->setDuration(m_moveMilliseconds);
    move->setEasingCurve(QEasingCurve::InOutQuad);
    move->setStartValue(view->pos());
    move->setEndValue(target);
    move->start(QAbstractAnimation::DeleteWhenStopped);
}

void StripContainer::stopMoving(QWidget *view)
{
    if (!view)
        return;
    const auto moves = view->findChildren<QPropertyAnimation *>(QString(kMoveName), Qt::FindDirectChildrenOnly);
    // Deleting the animation ends it without jumping to its end value.
    for (QPropertyAnimation *move : moves)
        delete move;
}

QRect StripContainer::restingGeometry(const QWidget *view)
{
    if (const QPropertyAnimation *move = runningMove(view))
        return {move->endValue().toPoint(), view->size()};
    return view->geometry();
}

void StripContainer::setContainerSize(QSizeF size)
{
    const int oldHeight = height();
    resize(size.toSize());
    // Measured from the real heights, since resize() keeps to the widget's minimum and maximum
    // size.
    const int grown = height() - oldHeight;
    if (m_flipped || grown == 0)
        return;
    // Bottom-up coordinates: the views keep their distance from the bottom edge.
    const QPoint shift(0, grown);
    for (QWidget *view : stripViews()) {
        if (QPropertyAnimation *move = runningMove(view)) {
            // Both ends of a running move shift with the view, or it would head for the old place.
            // Growing from 300 to 340 takes a view 80 high from y = 220 to 260, so its origin
            // stays 0.
            move->setStartValue(move->startValue().toPoint() + shift);
            move->setEndValue(move->endValue().toPoint() + shift);
        }
        view->move(view->pos() + shift);
    }
}
