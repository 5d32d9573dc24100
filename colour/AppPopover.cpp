/*
 * Places, shapes, paints and closes the bubble window. Showing it works out the side and the
 * arrow's position with placement(), stores them in m_side and m_arrowCentre, and has applyShape()
 * size the window, lay out the content and cut the mask before the window is moved and shown.
 * bubble() derives the outline that both the mask and the painting use from those two fields and
 * the window's size. Closing from code and closing by the window system ask the same hook.
 */
#include "colour/AppPopover.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPolygonF>
#include <QRegion>
#include <QPropertyAnimation>
#include <QScreen>

#include <algorithm>
#include <utility>

namespace {

constexpr int kFadeMilliseconds = 150;
// The bubble: a one-pixel frame with rounded corners, and an arrow this deep and this
// wide at its base on the side that faces the control.
constexpr int kBorder = 1;
constexpr qreal kCornerRadius = 6.0;
constexpr int kArrowDepth = 9;
constexpr int kArrowHalfWidth = 9;

Qt::Edge oppositeEdge(Qt::Edge edge)
{
    switch (edge) {
    case Qt::TopEdge:
        return Qt::BottomEdge;
    case Qt::BottomEdge:
        return Qt::TopEdge;
    case Qt::LeftEdge:
        return Qt::RightEdge;
    case Qt::RightEdge:
        break;
    }
    return Qt::LeftEdge;
}

bool isHorizontal(Qt::Edge side)
{
    return side == Qt::TopEdge || side == Qt::BottomEdge;
}

// The top-left corner for a window of `size` that touches `anchor` on `edge`, centred along it.
// QRect's bottom() and right() are the last pixels inside, hence the + 1: an anchor at y 100 and
// 20 high has bottom() 119, and the window below it starts at 120.
QPoint againstEdge(const QRect &anchor, QSize size, Qt::Edge edge)
{
    const int centredX = anchor.x() + (anchor.width() - size.width()) / 2;
    const int centredY = anchor.y() + (anchor.height() - size.height()) / 2;
    switch (edge) {
    case Qt::TopEdge:
        return {centredX, anchor.top() - size.height()};
    case Qt::BottomEdge:
        return {centredX, anchor.bottom() + 1};
    case Qt::LeftEdge:
        return {anchor.left() - size.width(), centredY};
    case Qt::RightEdge:
        break;
    }
    return {anchor.right() + 1, centredY};
}

// Whether a pop-over of `size` fits between `anchor` and the screen's edge on `side`.
bool hasRoom(const QRect &anchor, QSize size, Qt::Edge side, const QRect &screen)
{
    switch (side) {
    case Qt::TopEdge:
        return anchor.top() - screen.top() >= size.height();
    case Qt::BottomEdge:
        return screen.bottom() - anchor.bottom() >= size.height();
    case Qt::LeftEdge:
        return anchor.left() - screen.left() >= size.width();
    case Qt::RightEdge:
        break;
    }
    return screen.right() - anchor.right() >= size.width();
}

// Keeps a span of `length` within the pixels `low` to `high`, both included: with 0 to 999 and a
// length of 202 the last start is 798. A span longer than the range starts at `low`; the inner max
// keeps clamp's bounds in order then.
int clampedInto(int start, int length, int low, int high)
{
    return std::clamp(start, low, std::max(low, high + 1 - length));
}

} // namespace

QMargins AppPopover::frameMargins(Qt::Edge side)
{
    QMargins margins(kBorder, kBorder, kBorder, kBorder);
    // The arrow stands on the bubble's side that faces the anchor.
    switch (side) {
    case Qt::TopEdge:
        margins.setBottom(margins.bottom() + kArrowDepth);
        break;
    case Qt::BottomEdge:
        margins.setTop(margins.top() + kArrowDepth);
        break;
    case Qt::LeftEdge:
        margins.setRight(margins.right() + kArrowDepth);
        break;
    case Qt::RightEdge:
        margins.setLeft(margins.left() + kArrowDepth);
        break;
    }
    return margins;
}

AppPopover::Placement AppPopover::placement(const QRect &anchor, QSize contentSize, Qt::Edge edge,
                                            const QRect &screen)
{
    const auto sizeOn = [contentSize](Qt::Edge side) { return contentSize.grownBy(frameMargins(side)); };
    Qt::Edge side = edge;
    // When neither side has room the asked-for edge stays, and the clamping below may lay the
    // bubble over its anchor. An invalid screen turns off both the change of side and the
    // clamping.
    if (screen.isValid() && !hasRoom(anchor, sizeOn(edge), edge, screen)
        && hasRoom(anchor, sizeOn(oppositeEdge(edge)), oppositeEdge(edge), screen))
        side = oppositeEdge(edge);
    const QSize size = sizeOn(side);
    QPoint topLeft = againstEdge(anchor, size, side);
    if (screen.isValid()) {
        topLeft.setX(clampedInto(topLeft.x(), size.width(), screen.left(), screen.right()));
        topLeft.setY(clampedInto(topLeft.y(), size.height(), screen.top(), screen.bottom()));
    }
    // The arrow keeps clear of the rounded corners.
    const int length = isHorizontal(side) ? size.width() : size.height();
    // Take an anchor at x 100, 20 wide, with content 200 wide below it: the window is 202 wide and
    // starts at 9, the anchor's centre is 109, so the arrow stands at 100.
    const int wanted = isHorizontal(side) ? anchor.center().x() - topLeft.x() : anchor.center().y() - topLeft.y();
    const int inset = static_cast<int>(kCornerRadius) + kArrowHalfWidth + kBorder;
    // The inset is 6 + 9 + 1 = 16. On a bubble too short for it at both ends, such as one of 20,
    // both bounds become length / 2 = 10, which puts the arrow in the middle.
    const int arrowCentre = std::clamp(wanted, std::min(inset, length / 2), std::max(length - inset, length / 2));
    return {QRect(topLeft, size), side, arrowCentre};
}

AppPopover::AppPopover(PopoverBehaviour behaviour, QWidget *parent)
    : QWidget(parent,
              (behaviour == PopoverBehaviour::Transient ? Qt::Popup : Qt::Tool) | Qt::FramelessWindowHint)
    , m_behaviour(behaviour)
{
    applyShape();
}

AppPopover::~AppPopover() = default;

void AppPopover::setContentView(QWidget *view)
{
    if (view == m_contentView)
        return;
    // The old view is only hidden here; it is not given another parent.
    if (m_contentView)
        m_contentView->hide();
    m_contentView = view;
    if (m_contentView) {
        m_contentView->setParent(this);
        // setParent() leaves a widget hidden, so the view has to be shown again.
        m_contentView->show();
    }
    applyShape();
}

void AppPopover::setContentSize(QSize size)
{
    // A default QSize is -1 x -1; negative sides become 0.
    m_contentSize = size.expandedTo(QSize(0, 0));
    applyShape();
}

void AppPopover::applyShape()
{
    const QMargins margins = frameMargins(m_side);
    // The size is set first because bubble(), used for the mask below, reads it back through
    // size().
    setFixedSize(m_contentSize.grownBy(margins));
    if (m_contentView)
        m_contentView->setGeometry(QRect(QPoint(margins.left(), margins.top()), m_contentSize));
    // Outside the bubble the window is not there: clicks and the desktop show through.
    setMask(QRegion(bubble().toFillPolygon().toPolygon()));
    update();
}

QPainterPath AppPopover::bubble() const
{
    const QRectF whole(QPointF(0, 0), QSizeF(size()));
    QRectF body = whole;
    QPolygonF arrow;
    const qreal along = m_arrowCentre;
    switch (m_side) {
    case Qt::TopEdge: // the bubble stands above its control: the arrow points down
        body.setBottom(whole.bottom() - kArrowDepth);
        arrow << QPointF(along - kArrowHalfWidth, body.bottom()) << QPointF(along, whole.bottom())
              << QPointF(along + kArrowHalfWidth, body.bottom());
        break;
    case Qt::BottomEdge:
        body.setTop(kArrowDepth);
        arrow << QPointF(along - kArrowHalfWidth, body.top()) << QPointF(along, 0)
              << QPointF(along + kArrowHalfWidth, body.top());
        break;
    case Qt::LeftEdge:
        body.setRight(whole.right() - kArrowDepth);
        arrow << QPointF(body.right(), along - kArrowHalfWidth) << QPointF(whole.right(), along)
              << QPointF(body.right(), along + kArrowHalfWidth);
        break;
    case Qt::RightEdge:
        body.setLeft(kArrowDepth);
        arrow << QPointF(body.left(), along - kArrowHalfWidth) << QPointF(0, along)
              << QPointF(body.left(), along + kArrowHalfWidth);
        break;
    }
    QPainterPath path;
    path.addRoundedRect(body, kCornerRadius, kCornerRadius);
    QPainterPath tip;
    tip.addPolygon(arrow);
    tip.closeSubpath();
    // United into one outline, so that the frame drawn along it does not cross the arrow's base.
    return path.united(tip).simplified();
}

void AppPopover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The frame is drawn half a pixel inside the shape so that the mask keeps all of it.
    const qreal inset = kBorder / 2.0;
    const QPainterPath shape = bubble();
    // Scales the outline about the window's centre: at 202 wide the factor is 201/202, which
    // brings the edges from 0 and 202 to 0.5 and 201.5.
    QTransform shrink;
    shrink.translate(width() / 2.0, height() / 2.0);
    shrink.scale((width() - 2 * inset) / std::max(1, width()), (height() - 2 * inset) / std::max(1, height()));
    shrink.translate(-width() / 2.0, -height() / 2.0);
    painter.fillPath(shape, palette().window());
    painter.setPen(QPen(palette().color(QPalette::Mid), kBorder));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shrink.map(shape));
}

void AppPopover::setShouldClose(ShouldClose shouldClose)
{
    m_shouldClose = std::move(shouldClose);
}

void AppPopover::showRelativeToRectOfViewPreferredEdge(const QRectF &rect, QWidget *view, Qt::Edge edge)
{
    QRect anchor;
    QRect screenArea;
    if (view) {
        // An invalid rect stands for the whole view.
        const QRect local = rect.isValid() ? rect.toAlignedRect() : view->rect();
        anchor = QRect(view->mapToGlobal(local.topLeft()), local.size());
        if (const QScreen *screen = view->screen())
            screenArea = screen->availableGeometry();
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        screenArea = screen->availableGeometry();
        anchor = QRect(screenArea.center(), QSize(1, 1));
    }
    const Placement place = placement(anchor, m_contentSize, edge, screenArea);
    // applyShape() reads both fields, so they are set before it runs.
    m_side = place.side;
    m_arrowCentre = place.arrowCentre;
    applyShape();
    move(place.geometry.topLeft());
    if (m_animates) {
        if (!m_fadeIn) {
            m_fadeIn = new QPropertyAnimation(this, "windowOpacity", this);
            m_fadeIn->setDuration(kFadeMilliseconds);
            m_fadeIn->setStartValue(0.0);
            m_fadeIn->setEndValue(1.0);
        }
        // Transparent before show(), so the window does not flash at full opacity. start() does
        // nothing on a running animation, so a fade still under way is stopped first.
        setWindowOpacity(0.0);
        m_fadeIn->stop();
        m_fadeIn->start();
    }
    show();
    raise();
    activateWindow();
}

bool AppPopover::performClose()
{
    // A pop-over that is not showing counts as closed, and the hook is not asked.
    if (!isVisible())
        return true;
    if (m_shouldClose && !m_shouldClose(this))
        return false;
    if (m_fadeIn)
        m_fadeIn->stop();
    // hide() sends no close event, so closeEvent() does not ask the hook a second time.
    hide();
    return true;
}

void AppPopover::closeEvent(QCloseEvent *event)
{
    // The window system closes a transient pop-over on a click outside it; the hook
    // has the same say then.
    if (m_shouldClose && !m_shouldClose(this)) {
        event->ignore();
        return;
    }
    if (m_fadeIn)
        m_fadeIn->stop();
    event->accept();
}
