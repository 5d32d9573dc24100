#pragma once

#include "colour/PopoverInterface.h"

#include <QMargins>
#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>

class QPropertyAnimation;

// How a pop-over ends: a transient one closes when the user clicks outside it; an
// application-defined one stays until the application closes it.
enum class PopoverBehaviour { Transient, ApplicationDefined };

// A pop-over: a framed bubble holding one content view at a fixed content size, shown
// next to a rectangle of a view with an arrow pointing at it, inside the screen. The
// shadow is the window system's, where it draws one for pop-ups. Closing asks the
// delegate's should-close hook first (no hook counts as yes); a no keeps it open. Main
// thread only.
class AppPopover final : public QWidget, public PopoverInterface
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppPopover)

public:
    using ShouldClose = std::function<bool(AppPopover *)>;

    // Where a pop-over with content of `contentSize` goes beside `anchor` (global
    // coordinates): on the anchor's side `edge`, centred along it, or on the opposite
    // side when `edge` has no room on `screen` and that one has; then kept inside
    // `screen`. The arrow points at the anchor's centre as far as the bubble reaches.
    struct Placement
    {
        QRect geometry;
        Qt::Edge side;   // the anchor's side the pop-over stands on
        int arrowCentre; // along the bubble's side that faces the anchor
        bool operator==(const Placement &) const = default;
    };
    static Placement placement(const QRect &anchor, QSize contentSize, Qt::Edge edge, const QRect &screen);
    // What the frame and the arrow add around the content on `side`.
    static QMargins frameMargins(Qt::Edge side);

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
    Qt::Edge side() const { return m_side; }
    int arrowCentre() const { return m_arrowCentre; }
    // Asks the should-close hook, then hides the window when it agrees.
    bool performClose();

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Sizes the window for the content on the current side and shapes it as the bubble.
    void applyShape();
    QPainterPath bubble() const;

    PopoverBehaviour m_behaviour;
    QWidget *m_contentView = nullptr;
    QSize m_contentSize{0, 0};
    Qt::Edge m_side = Qt::BottomEdge;
    int m_arrowCentre = 0;
    bool m_animates = false;
    ShouldClose m_shouldClose;
    QPropertyAnimation *m_fadeIn = nullptr;
};
