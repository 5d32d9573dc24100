/*
 * Carries out the sizing and scrolling requests of a layout pass on real widgets. Strip positions,
 * the container's size and its flip go straight to the container, while window sizes pass through
 * windowChrome(), which converts between the strip area and the whole window. Reading and setting
 * the content size use the same conversion, so a size from one can be given to the other. The
 * scroll view's width and height are its viewport's, which leaves out scroll bars that take up
 * room.
 */
#include "panel/ControlPanelHost.h"

#include "panel/StripContainer.h"

#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

ControlPanelHost::ControlPanelHost(QWidget *parent)
    : QWidget(parent), m_scrollView(new QScrollArea(this)), m_container(new StripContainer)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollView);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    // The container's size comes from setStripContainerSize; a resizable widget would be stretched
    // to the viewport instead.
    m_scrollView->setWidgetResizable(false);
    // The scroll area takes ownership of the container, which was created without a parent.
    m_scrollView->setWidget(m_container);
}

ControlPanelHost::~ControlPanelHost() = default;

void ControlPanelHost::setStripContainerFlipped(bool flipped) { m_container->setRBFlipped(flipped); }

float ControlPanelHost::stripContainerWidth() const
{
    return static_cast<float>(m_scrollView->viewport()->width());
}

void ControlPanelHost::setStripContainerSize(QSizeF size) { m_container->setContainerSize(size); }

void ControlPanelHost::moveStripView(QWidget *view, QPointF origin) { m_container->moveStripView(view, origin); }

QSize ControlPanelHost::windowChrome() const
{
    // Laid out in the window beside other bars (menus, navigation), the strip area is the
    // window's content; on its own, the whole window is.
    const QWidget *holder = parentWidget();
    const QLayout *holderLayout = holder ? holder->layout() : nullptr;
    // indexOf looks at the layout's own items only, so a host inside a nested layout counts as
    // being on its own.
    if (!holderLayout || holderLayout->indexOf(this) < 0)
        return QSize(0, 0);
    // An 800 by 600 window around an 800 by 540 strip area has a chrome of 0 by 60. A negative
    // difference counts as 0.
    return (window()->size() - size()).expandedTo(QSize(0, 0));
}

QSizeF ControlPanelHost::windowContentSize() const { return QSizeF(window()->size() - windowChrome()); }

void ControlPanelHost::setWindowContentSize(QSizeF size, QSizeF minimum, QSizeF maximum)
{
    const QSize chrome = windowChrome();
    // Clamping comes before the rounding to int, so a huge maximum ends at the largest size a
    // widget accepts.
    const auto bounded = [chrome](QSizeF wanted) {
        const qreal limit = QWIDGETSIZE_MAX;
        const QSizeF whole = wanted + QSizeF(chrome);
        return QSizeF(std::clamp(whole.width(), 0.0, limit), std::clamp(whole.height(), 0.0, limit)).toSize();
    };
    QWidget *top = window();
    const QSize smallest = bounded(minimum);
    // Where the bounds conflict the minimum wins, because the maximum is raised to it first.
    const QSize largest = bounded(maximum).expandedTo(smallest);
    const QSize wanted = bounded(size).expandedTo(smallest).boundedTo(largest);
    // The window system is asked for the new size once: limits that the old size lies
    // outside would each resize the window on their own first, and a window manager may
    // place a window anew at every resize.
    top->setMinimumSize(smallest.boundedTo(top->size()));
    top->setMaximumSize(largest.expandedTo(top->size()));
    top->resize(wanted);
    // The loosened limits admitted the old size as well: a window 400 high growing to a minimum of
    // 600 kept 400 as its minimum until the resize was asked for.
    top->setMinimumSize(smallest);
    top->setMaximumSize(largest);
}

QSizeF ControlPanelHost::screenSize() const
{
    const QScreen *shown = screen();
    return shown ? QSizeF(shown->availableSize()) : QSizeF(1440, 900);
}

float ControlPanelHost::scrollViewHeight() const { return static_cast<float>(m_scrollView->viewport()->height()); }

float ControlPanelHost::scrollerExtent() const
{
    const QStyle *style = m_scrollView->style();
    // Transient scroll bars are drawn over the content and take no room from it.
    if (style->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, m_scrollView))
        return 0.0f;
    return static_cast<float>(m_scrollView->horizontalScrollBar()->sizeHint().height());
}

void ControlPanelHost::setScrollers(bool horizontal, bool vertical)
{
    m_scrollView->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_scrollView->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}
