/*
 * Places a frameless window beside a rectangle in global coordinates, fades it in when asked, and
 * lets a hook refuse its closing. Showing works out an anchor and a screen area, passes both to
 * the static placement function, and moves the window before it is shown. A close from code goes
 * through performClose() and one from the window system through closeEvent(); both consult the
 * same hook and stop a running fade.
 */
#include "app/AppPopover.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>

#include <algorithm>
#include <utility>

namespace {

constexpr int kFadeMilliseconds = 150;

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

// Centring also holds when the pop-over is the larger: an anchor at x 100, 20 wide, with a size 60
// wide gives 100 + (20 - 60) / 2 = 80.
QPoint againstEdge(const QRect &anchor, QSize size, Qt::Edge edge)
{
    const int centredX = anchor.x() + (anchor.width() - size.width()) / 2;
    const int centredY = anchor.y() + (anchor.height() - size.height()) / 2;
    switch (edge) {
    case Qt::TopEdge:
        return {centredX, anchor.top() - size.height()};
    case Qt::BottomEdge:
        // QRect::bottom() is the last row inside the rectangle, so the first free row is one
        // further down; right() below needs the same step.
        return {centredX, anchor.bottom() + 1};
    case Qt::LeftEdge:
        return {anchor.left() - size.width(), centredY};
    case Qt::RightEdge:
        break;
    }
    return {anchor.right() + 1, centredY};
}

bool fits(const QPoint &topLeft, QSize size, const QRect &screen)
{
    return screen.contains(QRect(topLeft, size));
}

} // namespace

QPoint AppPopover::placement(const QRect &anchor, QSize size, Qt::Edge edge, const QRect &screen)
{
    QPoint topLeft = againstEdge(anchor, size, edge);
    // Without a valid screen rectangle there is nothing to fit into, so the preferred side is
    // taken unclamped.
    if (!screen.isValid() || fits(topLeft, size, screen))
        return topLeft;
    const QPoint opposite = againstEdge(anchor, size, oppositeEdge(edge));
    if (fits(opposite, size, screen))
        return opposite;
    // No side has room: stay on the preferred side, as far inside the screen as it goes.
    topLeft.setX(std::clamp(topLeft.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - size.width())));
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. On a screen of rows 0 to 599, a height of 700 gives bounds 0 and 0, so the top
    // stays visible.
    topLeft.setY(std::clamp(topLeft.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height())));
    return topLeft;
}

AppPopover::AppPopover(PopoverBehaviour behaviour, QWidget *parent)
    : QWidget(parent,
              (behaviour == PopoverBehaviour::Transient ? Qt::Popup : Qt::Tool) | Qt::FramelessWindowHint)
    , m_behaviour(behaviour)
{
    setFixedSize(m_contentSize);
}

AppPopover::~AppPopover() = default;

void AppPopover::setContentView(QWidget *view)
{
    if (view == m_contentView)
        return;
    if (m_contentView)
        m_contentView->hide();
    m_contentView = view;
    if (m_contentView) {
        m_contentView->setParent(this);
        m_contentView->setGeometry(QRect(QPoint(0, 0), m_contentSize));
        // Reparenting a widget hides it, so it must be shown again explicitly.
        m_contentView->show();
    }
}

void AppPopover::setContentSize(QSize size)
{
    // Negative sides become zero: (-5, 40) is stored as (0, 40).
    m_contentSize = size.expandedTo(QSize(0, 0));
    setFixedSize(m_contentSize);
    if (m_contentView)
        m_contentView->setGeometry(QRect(QPoint(0, 0), m_contentSize));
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
        const QRect local = rect.isValid() ? rect.toAlignedRect() : view->rect();
        anchor = QRect(view->mapToGlobal(local.topLeft()), local.size());
        if (const QScreen *screen = view->screen())
            screenArea = screen->availableGeometry();
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        screenArea = screen->availableGeometry();
        anchor = QRect(screenArea.center(), QSize(1, 1));
    }
    move(placement(anchor, m_contentSize, edge, screenArea));
    if (m_animates) {
        if (!m_fadeIn) {
            m_fadeIn = new QPropertyAnimation(this, "windowOpacity", this);
            m_fadeIn->setDuration(kFadeMilliseconds);
            m_fadeIn->setStartValue(0.0);
            m_fadeIn->setEndValue(1.0);
        }
        // Opacity drops to zero before show(), so no opaque frame flashes up; stopping first makes
        // a fade that is still running begin again.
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
    // A hidden pop-over counts as closed, and the hook is not asked.
    if (!isVisible())
        return true;
    if (m_shouldClose && !m_shouldClose(this))
        return false;
    if (m_fadeIn)
        m_fadeIn->stop();
    // hide() sends no close event, so the hook is not asked a second time.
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
