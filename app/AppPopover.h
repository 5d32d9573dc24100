#pragma once

#include "colour/PopoverInterface.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>

class QPropertyAnimation;

// How a pop-over ends: a transient one closes when the user clicks outside it; an
// application-defined one stays until the application closes it.
enum class PopoverBehaviour { Transient, ApplicationDefined };

// A pop-over: a frameless window holding one content view at a fixed content size,
// shown next to a rectangle of a view. Closing asks the delegate's should-close hook
// first (no hook counts as yes); a no keeps it open. Main thread only.
class AppPopover final : public QWidget, public PopoverInterface
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppPopover)

public:
    using ShouldClose = std::function<bool(AppPopover *)>;

    // The top-left corner of a pop-over of `size` placed against `anchor` (global
    // coordinates) on `edge`, centred along that edge; it goes to the opposite edge
    // when `edge` has no room on `screen`, and is then kept inside `screen`.
    static QPoint placement(const QRect &anchor, QSize size, Qt::Edge edge, const QRect &screen);

    explicit AppPopover(PopoverBehaviour behaviour, QWidget *parent = nullptr);
    ~AppPopover() override;

    PopoverBehaviour behaviour() const { return m_behaviour; }

    // The pop-over takes the view over; a null view leaves it empty.
    void setContentView(QWidget *view);
    QWidget *contentView() const { return m_contentView; }
    void setContentSize(QSize size);
    QSize contentSize() const { return m_contentSize; }

    // When on, the pop-over fades in as it is shown.
    void setAnimates(bool animates) { m_animates = animates; }
    bool animates() const { return m_animates; }

    void setShouldClose(ShouldClose shouldClose);

    void showRelativeToRectOfViewPreferredEdge(const QRectF &rect, QWidget *view, Qt::Edge edge) override;
    bool isShown() const { return isVisible(); }
    // Asks the should-close hook, then hides the window when it agrees.
    bool performClose();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    PopoverBehaviour m_behaviour;
    QWidget *m_contentView = nullptr;
    QSize m_contentSize{0, 0};
    bool m_animates = false;
    ShouldClose m_shouldClose;
    QPropertyAnimation *m_fadeIn = nullptr;
};
