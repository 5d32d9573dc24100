/*
 * Finds a strip's controls, paints its band and turns left-button mouse events into a drag. A
 * press records the mouse position, a move over the handle starts the drag, further moves shift
 * the view by the mouse's change in position, and the release ends it. The drag flag and the
 * second-click flag carry the state between these events, and hiding the view clears both. A call
 * to the target may destroy the view, so the handlers watch themselves through a QPointer and stop
 * once it is null.
 */
#include "panel/ControlStripView.h"

#include <QChildEvent>

#include "colour/DarkAppearance.h"
#include "colour/RBColorWell.h"
#include "panel/StripContainer.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {

constexpr float kLightBandLevel = 0.91f;

// Half-open, as a hit test: the left and top edges belong to the rectangle, the right
// and bottom ones to its neighbours.
bool hits(const QRectF &rect, QPointF point)
{
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() &&
           point.y() < rect.bottom();
}

} // namespace

ControlStripView::ControlStripView(QWidget *parent) : QWidget(parent) {}

ControlStripView::~ControlStripView() = default;

QList<QWidget *> ControlStripView::controls() const
{
    return findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
}

QWidget *ControlStripView::controlWithTag(StripTag tag) const
{
    QWidget *found = nullptr;
    for (QWidget *control : controls()) {
        if (tagOfControl(control) == tag)
            found = control;
    }
    return found;
}

StripTag ControlStripView::tagOfControl(const QWidget *control) const
{
    // A tag is kept from its first lookup, so a tag set on a control after that is not seen while
    // the control stays in the view.
    const auto known = m_tags.constFind(control);
    if (known != m_tags.constEnd())
        return *known;
    const StripTag tag = stripTagOf(control);
    m_tags.insert(control, tag);
    return tag;
}

void ControlStripView::childEvent(QChildEvent *event)
{
    // The cache is keyed by address: without the removal, a new control at a reused address would
    // get the old one's tag. The child may already be partly destroyed here, so it serves only as
    // a key.
    if (event->removed())
        m_tags.remove(event->child());
    QWidget::childEvent(event);
}

RBColorWell *ControlStripView::colourWell() const
{
    // The class must be exactly the well's, not one derived from it.
    for (QWidget *control : controls()) {
        if (control->metaObject() == &RBColorWell::staticMetaObject)
            return static_cast<RBColorWell *>(control);
    }
    return nullptr;
}

QRectF ControlStripView::handleFrameInParent() const
{
    const QWidget *handle = controlWithTag(StripTag::DragHandle);
    // An empty rectangle contains no point in hits(), so without a handle no mouse move starts a
    // drag.
    if (!handle)
        return {};
    // A handle at (4, 2) in a view at (0, 60) gives (4, 62), which can be compared with
    // positionInParent().
    return QRectF(handle->geometry()).translated(pos());
}

QRect ControlStripView::bandRect(QSize viewSize)
{
    // A view of 200 by 40 gives a band of 199 by 39 that starts at (1, 1) and reaches the right
    // and bottom edges.
    return {1, 1, viewSize.width() - 1, viewSize.height() - 1};
}

QColor ControlStripView::bandColour(const QPalette &palette)
{
    if (isDarkAppearance(palette))
        return palette.color(QPalette::Active, QPalette::Base);
    return QColor::fromRgbF(kLightBandLevel, kLightBandLevel, kLightBandLevel, 1.0f);
}

bool ControlStripView::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // The palettes set here go to the child boxes, so this view gets no further PaletteChange from
    // them and the call does not recurse.
    if (event->type() == QEvent::Polish || event->type() == QEvent::PaletteChange)
        setCheckBoxesApartFromBand();
    return handled;
}

void ControlStripView::setCheckBoxesApartFromBand()
{
    const bool dark = isDarkAppearance(palette());
    for (QWidget *control : controls()) {
        auto *box = qobject_cast<QCheckBox *>(control);
        if (!box)
            continue;
        QPalette apart; // inherits every colour it does not set
        if (dark) {
            apart = palette();
            apart.setColor(QPalette::Base, palette().color(QPalette::Button));
        }
        // In the light appearance this sets an empty palette, which takes back the override left
        // by a dark one.
        box->setPalette(apart);
    }
}

void ControlStripView::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(bandRect(size()), bandColour(palette()));
}

QPointF ControlStripView::positionInParent(const QMouseEvent &event) const
{
    // The view moves under the mouse during a drag, so its local positions would shift with it;
    // the parent's coordinates stay put.
    return mapToParent(event.position());
}

bool ControlStripView::takePress(QMouseEvent &event, bool secondClick)
{
    if (event.button() != Qt::LeftButton)
        return false;
    event.accept();
    if (m_isBeingDragged) {
        // The release of the last drag never came (the mouse was taken by a pop-up):
        // that drag ends before anything new begins.
        m_isBeingDragged = false;
        const QPointer<ControlStripView> self(this);
        if (StripViewTarget *strip = target())
            strip->viewDidFinishDragging();
        // The press counts as taken even if the view is gone, so the caller does not go on to the
        // base class with a destroyed object.
        if (!self)
            return true;
    }
    // Set on every accepted press, so a plain press also clears a second click whose release never
    // came.
    m_secondClick = secondClick;
    m_lastDragLocation = positionInParent(event);
    return true;
}

void ControlStripView::mousePressEvent(QMouseEvent *event)
{
    if (!takePress(*event, false))
        QWidget::mousePressEvent(event);
}

void ControlStripView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Stands in for the second press of a double click.
    if (!takePress(*event, true))
        QWidget::mouseDoubleClickEvent(event);
}

void ControlStripView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    const QPointF mouse = positionInParent(*event);
    const QPointer<ControlStripView> self(this);

    // The test uses the mouse's present position, not that of the press, so a press elsewhere on
    // the strip becomes a drag once the mouse reaches the handle.
    if (!m_isBeingDragged && hits(handleFrameInParent(), mouse)) {
        if (StripViewTarget *strip = target())
            strip->viewDidBeginDragging();
        if (!self)
            return;
        // Set after the report, so a target that asks isBeingDragged() during
        // viewDidBeginDragging() still gets false.
        m_isBeingDragged = true;
        // Over its neighbours while it moves.
        raise();
    }
    if (!m_isBeingDragged)
        return;

    // Once begun, the drag follows the mouse even outside the handle.
    const QPointF delta = mouse - m_lastDragLocation;
    // Taken before the report, since the target may move this view while handling it. With the
    // mouse going from y 70 to 78, a view at y 60 ends at 68 whatever the target did.
    const QPoint origin = pos();
    if (StripViewTarget *strip = target())
        strip->viewDidMoveTo(mouse);
    if (!self)
        return;
    StripContainer::stopMoving(this);
    move((QPointF(origin) + delta).toPoint());
    m_lastDragLocation = mouse;
}

void ControlStripView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    const QPointer<ControlStripView> self(this);
    // A double click is reported on the release, and before the end of a drag if the second press
    // became one. Each flag is cleared before its report, so the handler needs nothing from the
    // view afterwards.
    if (m_secondClick) {
        m_secondClick = false;
        if (StripViewTarget *strip = target())
            strip->doubleClick(this);
        if (!self)
            return;
    }
    if (m_isBeingDragged) {
        m_isBeingDragged = false;
        if (StripViewTarget *strip = target())
            strip->viewDidFinishDragging();
    }
}

void ControlStripView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_isBeingDragged = false;
    m_secondClick = false;
}
