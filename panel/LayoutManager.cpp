/*
 * Keeps the window's layout theme, places the strip views and sizes the window around them.
 * StripLayout does the arithmetic and counts through a pass, while LayoutHost supplies the
 * measurements and carries out the moves. A pass must run in order: reset, one getNextPointFor per
 * strip, and only then the view and window sizes. Saved sizes are read from the user defaults
 * under a key for each theme. Without a host the sizes fall back to fixed values and no strips are
 * moved.
 */
#include "panel/LayoutManager.h"

#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "panel/LayoutHost.h"

#include <QAction>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QWidget>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// These names are keys in the stored defaults; renaming one would orphan the values already saved.
const QString kCurrentTheme = u"currentTheme"_s;
const QString kWidth = u"width"_s;
const QString kHeight = u"height"_s;

// Stands in for the screen and window while no host is set.
const QSizeF kNoScreen(StripLayout::kBoxMaximumSide, StripLayout::kBoxMaximumSide);

// Turns any stored or passed number into a valid theme, so the rest of the class can use it as an
// index into m_menuItems.
LayoutTheme knownTheme(qint64 value)
{
    if (const std::optional<LayoutTheme> theme = layoutThemeFromInteger(value))
        return *theme;
    logLine(LogLevel::Ordinary, u"Layout %1 is unknown; using the classic layout"_s.arg(value));
    return LayoutTheme::Classic;
}

} // namespace

LayoutManager::LayoutManager(UserDefaults &defaults, LayoutHost *host, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_host(host)
{
    // An absent entry gives the classic layout silently; only a stored but unknown number is
    // logged.
    const PlistValue stored = m_defaults.value(kCurrentTheme);
    m_layout.setTheme(stored.isNull() ? LayoutTheme::Classic : knownTheme(stored.toInteger()));
    // Comes after the theme is set, since the container's direction depends on it.
    reset();
}

LayoutManager::~LayoutManager() = default;

void LayoutManager::setTheme(int theme)
{
    // Only the theme and its indicators change here; the strips stay where they are until the next
    // layout pass.
    m_layout.setTheme(knownTheme(theme));
    showTheme();
}

void LayoutManager::setLayoutMenuItems(QAction *classic, QAction *horizontal, QAction *thin, QAction *box)
{
    const std::array<std::pair<LayoutTheme, QAction *>, 4> items = {
        {{LayoutTheme::Classic, classic},
         {LayoutTheme::Horizontal, horizontal},
         {LayoutTheme::Thin, thin},
         {LayoutTheme::Box, box}}};
    for (const auto &[theme, item] : items) {
        const int value = static_cast<int>(theme);
        // Null items are stored too, which clears an earlier entry; showTheme skips them.
        m_menuItems.at(value) = item;
        if (item) {
            item->setCheckable(true);
            item->setData(value);
        }
    }
    showTheme();
}

void LayoutManager::setSegmentedControl(QButtonGroup *control)
{
    m_segmentedControl = control;
    showTheme();
}

std::optional<int> LayoutManager::themeOfMenuItem(const QAction *item)
{
    if (!item)
        return std::nullopt;
    // An action without data, or with data that is not a number, would convert to 0, a valid
    // theme, so the flag has to be checked.
    bool isNumber = false;
    const int value = item->data().toInt(&isNumber);
    if (!isNumber || !layoutThemeFromInteger(value))
        return std::nullopt;
    return value;
}

void LayoutManager::showTheme()
{
    for (int value = 0; value < int(m_menuItems.size()); ++value) {
        // setChecked emits toggled but not triggered, so handlers connected to triggered do not
        // run from here.
        if (QAction *item = m_menuItems.at(value))
            item->setChecked(value == theme());
    }
    if (m_segmentedControl) {
        if (QAbstractButton *segment = m_segmentedControl->button(theme()))
            segment->setChecked(true);
    }
}

void LayoutManager::reset()
{
    m_layout.reset();
    if (m_host)
        m_host->setStripContainerFlipped(m_layout.containerFlipped());
}

// With a content width of 400 and a scroll bar of 15, the rows have 385 to fill. Each call
// advances the layout's count, so it must not be used merely to peek at a position.
QPointF LayoutManager::getNextPointFor(QSizeF stripViewSize)
{
    // The box layout wraps its rows inside the vertical scroll bar's room.
    const float contentWidth = m_host ? float(m_host->windowContentSize().width()) - m_host->scrollerExtent() : 0.0f;
    return m_layout.nextPointFor(stripViewSize, contentWidth);
}

void LayoutManager::setStripViewFactory(StripViewFactory factory)
{
    m_stripViewFactory = std::move(factory);
}

QWidget *LayoutManager::newControlStripView() const
{
    return m_stripViewFactory ? m_stripViewFactory(stripTemplateName()) : nullptr;
}

QString LayoutManager::stripTemplateName() const
{
    // The leading :: is needed because the member of the same name hides the free function.
    return ::stripTemplateName(m_layout.theme());
}

void LayoutManager::layOutStripViews(const QList<QWidget *> &views,
                                     const std::function<bool(const QWidget *)> &isBeingDragged)
{
    if (!m_host)
        return;
    reset();
    for (QWidget *view : views) {
        if (!view)
            continue;
        // Asked for before the drag check, so a dragged strip still uses up its place and the
        // others leave a gap for it.
        const QPointF origin = getNextPointFor(view->size());
        if (!isBeingDragged || !isBeingDragged(view))
            m_host->moveStripView(view, origin);
    }
    // Valid only now that every strip has been counted. The minimum and maximum grow by the same
    // room as the window, which keeps the three consistent.
    const QSizeF window = getWindowSize();
    const QSizeF room = scrollerRoom(window);
    m_host->setWindowContentSize(window + room, getMinWindowSize() + room, getMaxWindowSize() + room);
    // Set after the window has its new size, because the scroll view's height is read here. The
    // container is at least that high, even when the strips need less.
    const QSizeF needed = getViewSize();
    m_host->setStripContainerSize(
        QSizeF(needed.width(), std::max(float(needed.height()), m_host->scrollViewHeight())));
    m_host->setScrollers(shouldScrollHorizontally(), shouldScrollVertically());
}

QSizeF LayoutManager::scrollerRoom(QSizeF windowSize) const
{
    // A scroll bar that shows takes its room beside the strips, not from them; the
    // box layout's rows already wrap inside it.
    const QSizeF needed = getViewSize();
    const float extent = m_host ? m_host->scrollerExtent() : 0.0f;
    // The bar lies across the overflowing direction: in the classic layout, strips 320 wide in a
    // window 300 wide with a bar of 15 add 15 to the height. Horizontal and thin do the reverse
    // and add to the width.
    switch (m_layout.theme()) {
    case LayoutTheme::Classic:
        return QSizeF(0, needed.width() > windowSize.width() ? extent : 0);
    case LayoutTheme::Horizontal:
    case LayoutTheme::Thin:
        return QSizeF(needed.height() > windowSize.height() ? extent : 0, 0);
    case LayoutTheme::Box:
        break;
    }
    return QSizeF(0, 0);
}

QSizeF LayoutManager::getViewSize() const
{
    return m_layout.viewSize();
}

QSizeF LayoutManager::getWindowSize() const
{
    const QSizeF screen = m_host ? m_host->screenSize() : kNoScreen;
    const QSizeF content = m_host ? m_host->windowContentSize() : QSizeF();
    // Stored dimensions are optional one by one, so a usable width still counts when the height is
    // not.
    return m_layout.windowSize(screen, content, storedDimension(kWidth), storedDimension(kHeight));
}

QSizeF LayoutManager::getMinWindowSize() const
{
    return m_layout.minWindowSize();
}

QSizeF LayoutManager::getMaxWindowSize() const
{
    return m_layout.maxWindowSize(m_host ? m_host->screenSize() : kNoScreen);
}

QRectF LayoutManager::getRectFormakeGroupPopover() const
{
    return m_layout.popoverAnchor(m_host ? m_host->stripContainerWidth() : 0.0f);
}

void LayoutManager::saveWindowState()
{
    if (!m_host) {
        logLine(LogLevel::Error, u"The window size cannot be saved: the layout has no window"_s);
        return;
    }
    // Only the current theme's entry is written; the sizes saved for other layouts stay.
    const QSizeF content = m_host->windowContentSize();
    PlistDict state;
    state.insert(kWidth, float(content.width()));
    state.insert(kHeight, float(content.height()));
    m_defaults.setValue(windowStateKey(m_layout.theme()), state);
    m_defaults.setValue(kCurrentTheme, theme());
}

bool LayoutManager::hasPreviousForCurrentTheme() const
{
    // Tells only that an entry exists; storedDimension may still reject what is in it.
    return m_defaults.isStored(windowStateKey(m_layout.theme()));
}

std::optional<float> LayoutManager::storedDimension(const QString &name) const
{
    const QString key = windowStateKey(m_layout.theme());
    const PlistValue state = m_defaults.value(key);
    // Nothing stored is the normal case for a layout not yet saved, so it is not logged, unlike a
    // damaged entry.
    if (state.isNull())
        return std::nullopt;
    const PlistValue dimension = state.toDict().value(name);
    const double value = dimension.toReal();
    // Zero, negative, infinite and non-numeric values are all refused, so a window is never sized
    // from them.
    if (state.isDict() && dimension.isNumber() && std::isfinite(value) && value > 0)
        return float(value);
    logLine(LogLevel::Detailed,
            u"The stored window state \"%1\" has no usable %2; the window follows its strips"_s.arg(key, name));
    return std::nullopt;
}
