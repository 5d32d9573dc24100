#pragma once

#include "foundation/WeakDelegate.h"
#include "panel/StripTag.h"
#include "panel/StripViewTarget.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QWidget>

class RBColorWell;

// The view of one control strip: the top-level widget of a strip template. Its
// controls are its direct child widgets, recognised by their tag (the colour well by
// its class). It draws the strip's background band and lets the user drag the strip
// by its drag handle, reporting the drag and double clicks to its target.
//
// Positions of the drag (the mouse, lastDragLocation) are in the coordinates of the
// view's parent, the strip container.
class ControlStripView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ControlStripView)

public:
    explicit ControlStripView(QWidget *parent = nullptr);
    ~ControlStripView() override;

    // The control strip that owns the view. Held weakly: the strip owns the view, and
    // a report to a strip that has gone is dropped.
    void setTarget(WeakDelegate<StripViewTarget> target) { m_target = target; }
    StripViewTarget *target() const { return m_target.get(); }

    bool isBeingDragged() const { return m_isBeingDragged; }
    void setIsBeingDragged(bool dragged) { m_isBeingDragged = dragged; }
    QPointF lastDragLocation() const { return m_lastDragLocation; }
    void setLastDragLocation(QPointF location) { m_lastDragLocation = location; }

    // The controls: the direct child widgets, in the template's order.
    QList<QWidget *> controls() const;
    // The last control carrying `tag`, or none.
    QWidget *controlWithTag(StripTag tag) const;
    // The tag a control carries (read once: reading a property by name is slow).
    StripTag tagOfControl(const QWidget *control) const;
    // The first control whose class is exactly RBColorWell, or none.
    RBColorWell *colourWell() const;

    // The drag handle (the last control tagged DragHandle) in the parent's
    // coordinates; an empty rectangle when there is none.
    QRectF handleFrameInParent() const;

    // The band drawn behind the controls: the whole view but its left column and top
    // row, which let the container show through as a separator between strips.
    static QRect bandRect(QSize viewSize);
    // A light grey, or the palette's control background in the dark appearance.
    static QColor bandColour(const QPalette &palette);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // A view hidden mid-drag (its strip taken out of the panel by a rebuild) sees no
    // mouse release: its drag ends there, unreported, so that a later layout places
    // it again.
    void hideEvent(QHideEvent *event) override;

protected:
    void childEvent(QChildEvent *event) override;

private:
    mutable QHash<const QObject *, StripTag> m_tags;
    // Check boxes fill with the palette's Base, which is the band's colour in the dark
    // appearance; there they take the button colour instead, so as to stand out.
    void setCheckBoxesApartFromBand();
    QPointF positionInParent(const QMouseEvent &event) const;
    // Takes a left-button press, which starts what may become a drag; other buttons
    // are passed on.
    bool takePress(QMouseEvent &event, bool secondClick);

    WeakDelegate<StripViewTarget> m_target;
    bool m_isBeingDragged = false;
    QPointF m_lastDragLocation;
    // The press in progress is the second of a double click.
    bool m_secondClick = false;
};
