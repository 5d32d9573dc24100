/*
 * Runs a top-level window as a pop-over by filtering its events. Showing places the window and
 * asks for activation; a later ActivationChange that finds it inactive leads through
 * performClose(), where the delegate may refuse, to close(), which hides it. m_wasActive links
 * these steps: losing activation closes the window only if it was seen active before.
 */
#include "colour/qvPopover.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

qvPopover::qvPopover(QObject *parent)
    : QObject(parent)
    , m_window(std::make_unique<QWidget>(nullptr, Qt::Window))
{
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_window->installEventFilter(this);
}

qvPopover::~qvPopover()
{
    // The window is destroyed after this body and must not call back into the filter meanwhile.
    m_window->removeEventFilter(this);
}

void qvPopover::setContentView(QWidget *view)
{
    if (view == m_contentView)
        return;
    delete m_contentView;
    m_contentView = view;
    if (view)
        m_window->layout()->addWidget(view);
}

void qvPopover::setContentSize(QSize size)
{
    // Left in place, the layout's constraint would put the size hint back over the fixed size.
    m_window->layout()->setSizeConstraint(QLayout::SetNoConstraint);
    m_window->setFixedSize(size);
}

void qvPopover::setAnimates(bool animates)
{
    if (animates)
        m_window->setWindowFlag(Qt::Tool, true);
}

// For a corner at (300, 500) and a frame 200 high this gives (300, 300).
QPoint qvPopover::placement(QPoint corner, QSize frameSize) { return {corner.x(), corner.y() - frameSize.height()}; }

void qvPopover::showRelativeToRectOfViewPreferredEdge(const QRectF &, QWidget *view, Qt::Edge)
{
    QPoint corner;
    if (view && QGuiApplication::primaryScreen())
        corner = view->mapToGlobal(QPoint(view->width(), view->height()));
    m_window->ensurePolished();
    m_window->adjustSize();
    m_window->move(placement(corner, m_window->frameGeometry().size()));
    m_window->show();
    // The frame is known once the window is shown; a frame of another height than the
    // one guessed moves the window up or down to keep the corner in place.
    m_window->move(placement(corner, m_window->frameGeometry().size()));
    m_window->raise();
    m_window->activateWindow();
}

bool qvPopover::isShown() const { return m_window->isVisible(); }

void qvPopover::close()
{
    // Cleared before hiding, so that an activation change caused by hiding does not ask the
    // delegate again.
    m_wasActive = false;
    m_window->hide();
}

void qvPopover::performClose()
{
    if (qvPopoverDelegate *delegate = m_delegate.get(); delegate && !delegate->popoverShouldClose(this))
        return;
    close();
}

bool qvPopover::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window.get() && event->type() == QEvent::ActivationChange) {
        const bool active = m_window->isActiveWindow();
        if (m_wasActive && !active && m_window->isVisible()) {
            // Cleared before asking: after a refusal the window must become active again before
            // losing activation asks once more.
            m_wasActive = false;
            performClose();
        } else {
            m_wasActive = active;
        }
    }
    return QObject::eventFilter(watched, event);
}
