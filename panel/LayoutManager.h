#pragma once

#include "panel/StripLayout.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class LayoutHost;
class QAction;
class QButtonGroup;
class QWidget;
class UserDefaults;

// Knows the control window's current layout, lays its strips out pass by pass,
// sizes the window, anchors the naming pop-overs and keeps each layout's window size
// in the user defaults ("classicWindowState" and so on, and "currentTheme").
//
// The layout menu items and the toolbar's segmented layout control (a button group
// whose button ids are the layout values) show the current layout.
class LayoutManager final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LayoutManager)

public:
    // Makes a strip view from the strip template of the given name, or none.
    using StripViewFactory = std::function<QWidget *(const QString &templateName)>;

    // Starts in the layout stored under "currentTheme" (classic when absent or
    // unknown) and resets the counters.
    explicit LayoutManager(UserDefaults &defaults, LayoutHost *host = nullptr, QObject *parent = nullptr);
    ~LayoutManager() override;

    int theme() const { return static_cast<int>(m_layout.theme()); }
    // Switches to `theme` (a value outside 0..3 counts as classic) and shows it on the
    // menu items and the segmented control. Does not store "currentTheme".
    void setTheme(int theme);

    // The layout menu; each item is made checkable and carries its layout as data.
    void setLayoutMenuItems(QAction *classic, QAction *horizontal, QAction *thin, QAction *box);
    void setSegmentedControl(QButtonGroup *control);
    // The layout a layout menu item stands for, or none.
    static std::optional<int> themeOfMenuItem(const QAction *item);

    // Starts a layout pass and sets the container's direction for the layout.
    void reset();
    // The origin of the next strip view (of `stripViewSize`) in the container; once
    // per strip, in display order, after reset().
    QPointF getNextPointFor(QSizeF stripViewSize);

    // Where the strip views come from until the templates land: the panel sets the
    // factory; without one no view is made.
    void setStripViewFactory(StripViewFactory factory);
    QWidget *newControlStripView() const;
    QString stripTemplateName() const;

    // One layout pass over the strip views in display order: each moves to its place
    // except one being dragged, which stays under the mouse (its place is still
    // counted); then the window, the container and the scrollers are sized for the
    // pass. Without a host nothing is laid out.
    void layOutStripViews(const QList<QWidget *> &views, const std::function<bool(const QWidget *)> &isBeingDragged);

    QSizeF getViewSize() const;
    QSizeF getWindowSize() const;
    QSizeF getMinWindowSize() const;
    QSizeF getMaxWindowSize() const;
    bool shouldScrollHorizontally() const { return m_layout.scrollsHorizontally(); }
    bool shouldScrollVertically() const { return m_layout.scrollsVertically(); }
    QRectF getRectFormakeGroupPopover() const;
    bool allowsRotating() const { return false; }

    // Stores the window's content size under the current layout's key and the layout
    // under "currentTheme".
    void saveWindowState();
    bool hasPreviousForCurrentTheme() const;

private:
    // What the window's content grows by for the scroll bar of a pass whose strips
    // overflow a window of `windowSize`.
    QSizeF scrollerRoom(QSizeF windowSize) const;
    // The stored width or height of the current layout's window state, when it is a
    // usable number.
    std::optional<float> storedDimension(const QString &name) const;
    void showTheme();

    UserDefaults &m_defaults;
    LayoutHost *m_host = nullptr;
    StripLayout m_layout;
    StripViewFactory m_stripViewFactory;
    // Indexed by layout value.
    std::array<QPointer<QAction>, 4> m_menuItems;
    QPointer<QButtonGroup> m_segmentedControl;
};
