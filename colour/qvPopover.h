#pragma once

#include "colour/PopoverInterface.h"
#include "foundation/WeakDelegate.h"

#include <QObject>
#include <QPoint>
#include <QSize>

#include <memory>

class QWidget;
class qvPopover;

// Asked before a qvPopover closes; a no keeps it open.
class qvPopoverDelegate
{
public:
    virtual ~qvPopoverDelegate() = default;
    virtual bool popoverShouldClose(qvPopover *popover) = 0;
};

// A pop-over look-alike on a plain window: a titled window of a fixed content size,
// shown with its bottom-left corner at the bottom-right corner of a view. It closes
// (asking its delegate first) as soon as another window becomes active, and cannot be
// resized. Closing hides the window; it lasts as long as the pop-over. Main thread only.
class qvPopover final : public QObject, public PopoverInterface
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(qvPopover)

public:
    explicit qvPopover(QObject *parent = nullptr);
    ~qvPopover() override;

    QWidget *window() const { return m_window.get(); }

    // The window takes `view` over; it replaces the one before, which is deleted.
    void setContentView(QWidget *view);
    QWidget *contentView() const { return m_contentView; }
    void setContentSize(QSize size);
    // Yes makes the window a utility window, which desktops animate as such; no leaves
    // the window as it is.
    void setAnimates(bool animates);
    void setDelegate(WeakDelegate<qvPopoverDelegate> delegate) { m_delegate = delegate; }

    // `rect` and `edge` are not used: the window goes beside `view`, its bottom-left
    // corner at the view's bottom-right corner, and becomes the active window.
    void showRelativeToRectOfViewPreferredEdge(const QRectF &rect, QWidget *view, Qt::Edge edge) override;
    // The window's top-left corner for a frame of `frameSize` whose bottom-left corner
    // is at `corner` (global coordinates).
    static QPoint placement(QPoint corner, QSize frameSize);

    bool isShown() const;
    void close();
    // Asks the delegate, then closes unless it says no (no delegate counts as yes).
    void performClose();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<QWidget> m_window;
    QWidget *m_contentView = nullptr;
    WeakDelegate<qvPopoverDelegate> m_delegate;
    bool m_wasActive = false;
};
