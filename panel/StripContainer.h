#pragma once

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

// The view that holds the strip views of the control window. Strip origins given to
// it are in container coordinates, which run top-down when the container is flipped
// and bottom-up otherwise (a strip at origin y = 0 then sits on the container's
// bottom edge, and stays there when the container's height changes).
//
// It serves the container side of the layout host: setRBFlipped() for the direction,
// width(), setContainerSize() and moveStripView() (animated).
class StripContainer final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StripContainer)

public:
    // How long a strip view takes to move to a new place.
    static constexpr int kDefaultMoveMilliseconds = 250;

    explicit StripContainer(QWidget *parent = nullptr);
    ~StripContainer() override;

    void setRBFlipped(bool flipped) { m_flipped = flipped; }
    bool isFlipped() const { return m_flipped; }

    // The widget position of a view of `viewSize` whose origin in container
    // coordinates is `origin`, and back.
    QPointF widgetPositionFor(QPointF origin, QSizeF viewSize) const;
    QPointF originOf(const QWidget *view) const;

    // The strip views on show, in the order they were added.
    QList<QWidget *> stripViews() const;
    // Puts `view` on show in the container. A view new to the container is shown once
    // the next layout pass has placed it, so that no view is seen where it does not
    // belong; a view shown before is shown at once, at its old place.
    void addStripView(QWidget *view);
    // Takes every view off show: the views are hidden and set aside, and stay children
    // of the container until they are shown again or deleted, so that a rebuild moves
    // no widget in or out of the window (which costs a walk of the window's focus chain
    // per widget).
    [[nodiscard]] QList<QWidget *> takeStripViews();

    // Moves a strip view to `origin`, animated; 0 milliseconds moves it at once. A view
    // that has no place yet goes there at once, whatever the setting: it has no place
    // to move from.
    void setMoveMilliseconds(int milliseconds) { m_moveMilliseconds = milliseconds; }
    void moveStripView(QWidget *view, QPointF origin);
    // Ends a move of `view` that is under way, leaving the view where it is.
    static void stopMoving(QWidget *view);
    // Where `view` stands once a move under way has ended, in widget coordinates.
    static QRect restingGeometry(const QWidget *view);

    // Resizes the container, keeping its origin. When the container is not flipped
    // the strip views keep their distance from its bottom edge; resize it only
    // through this.
    void setContainerSize(QSizeF size);

private:
    QList<QPointer<QWidget>> m_shown;
    bool m_flipped = false;
    int m_moveMilliseconds = kDefaultMoveMilliseconds;
};
