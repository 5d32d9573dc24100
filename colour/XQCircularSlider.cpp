/*
 * Keeps a knob's place on a round disc as an angle in radians, counter-clockwise from the right,
 * and a distance from the centre, and draws and drags it. Position setters and the pointer both
 * end in storePosition, which applies the centre, edge and snap rules before storing and
 * repainting. A drag lasts from press to release, or until the slider is hidden or reset;
 * meanwhile an event filter on the application follows the modifier keys. The action is sent
 * during the drag if the slider is continuous, and in either case at release.
 */
#include "colour/XQCircularSlider.h"

#include "colour/CircularSliderImages.h"
#include "foundation/Log.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
constexpr float TwoPi = 2.0f * Pi;
// The share of the pointer's movement the knob follows in fine mode.
constexpr float FineShare = 0.1f;
constexpr float DisabledOpacity = 0.6f;
// A press this close to the centre grabs the knob there, when the centre is allowed.
constexpr float CentreGrabRadius = 4.0f;
// A press off the knob this close inside the disc's edge is on the rim.
constexpr float RimWidth = 6.0f;

// Shared by all sliders of the process, so the odd-size message is logged once and not at each
// repaint.
bool g_reportedNonStandardSize = false;

// Degrees run clockwise from the top, radians counter-clockwise from the right: 0 gives Pi/2, 90
// gives 0 and 180 gives -Pi/2. For input from 0 to 360 the result lies within -Pi..Pi; 300 first
// gives -7/6 Pi and is turned to 5/6 Pi.
float degreesToRadians(float degrees)
{
    float radians = degrees / -180.0f * Pi + Pi / 2.0f;
    if (radians < -Pi)
        radians += TwoPi;
    return radians;
}

// The way back, into 0 up to 360: Pi gives -90 and so 270, the left end, while -Pi/2 gives 180,
// the bottom.
float radiansToDegrees(float radians)
{
    float degrees = (radians / Pi) * -180.0f + 90.0f;
    if (degrees < 0.0f)
        degrees += 360.0f;
    return degrees;
}

// The system's knob tint: graphite where the desktop's highlight colour is a grey,
// else blue.
int systemControlTint(const QPalette &palette)
{
    constexpr float GreyHighlight = 0.15f;
    return palette.color(QPalette::Active, QPalette::Highlight).hsvSaturationF() < GreyHighlight
               ? XQCircularSlider::GraphiteTint
               : XQCircularSlider::BlueTint;
}

QColor calibratedWhite(float level, float alpha = 1.0f)
{
    return QColor::fromRgbF(level, level, level, alpha);
}

// The modifier a key stands for; none for other keys.
Qt::KeyboardModifier modifierOfKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return Qt::AltModifier;
    case Qt::Key_Meta:
        return Qt::MetaModifier;
    default:
        return Qt::NoModifier;
    }
}

} // namespace

XQCircularSlider::XQCircularSlider(QWidget *parent) : QWidget(parent)
{
    // Only the disc is drawn: what lies behind the corners shows through.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

XQCircularSlider::~XQCircularSlider()
{
    // The application-wide filter is installed only for the length of a drag.
    if (m_tracking)
        qApp->removeEventFilter(this);
}

// Writes the fields directly instead of going through the setters, so no half-reset state is
// constrained on the way and one repaint serves for all.
void XQCircularSlider::resetToInitialSettings()
{
    // Comes before the target and action are cleared, and sends no final action: a reset is not a
    // choice by the user.
    if (m_tracking)
        endTracking(false);
    m_target = nullptr;
    m_action = nullptr;
    m_continuous = true;
    QWidget::setEnabled(true);
    m_allowsCenter = true;
    m_allowsNonEdge = true;
    m_maxDistance = 1.0f;
    m_ballRadius = 0;
    m_appearance = AutomaticTint;
    m_angle = 0.0f;
    m_distance = 1.0f;
    m_angleUnits = Radians;
    m_snapBehavior = Never;
    m_snapMarks = 8;
    m_drawSnapBehavior = Never;
    m_ballHighlighted = false;
    m_whites = false;
    m_brightness = 1.0f;
    update();
}

// Position -----------------------------------------------------------------------------

void XQCircularSlider::setAngleAndDistance(float angle, float distance)
{
    // The position is stored in radians whatever the unit setting, so changing the unit later
    // changes only how it is read and given.
    storePosition(m_angleUnits == DegreesClockwiseFromTop ? degreesToRadians(angle) : angle, distance);
}

void XQCircularSlider::getAngleAndDistance(float *angle, float *distance) const
{
    if (angle)
        *angle = m_angleUnits == DegreesClockwiseFromTop ? radiansToDegrees(m_angle) : m_angle;
    if (distance)
        *distance = m_distance;
}

void XQCircularSlider::setXOffsetAndYOffset(float x, float y)
{
    // The centre has no direction, and atan2 answers Pi for a negative zero x, so the angle is
    // fixed at 0 here.
    if (x == 0.0f && y == 0.0f)
        storePosition(0.0f, 0.0f);
    else
        storePosition(std::atan2(y, x), std::sqrt(x * x + y * y));
}

void XQCircularSlider::getXOffsetAndYOffset(float *x, float *y) const
{
    if (x)
        *x = m_distance * std::cos(m_angle);
    if (y)
        *y = m_distance * std::sin(m_angle);
}

// The common end of all position changes. It constrains before it compares, so a drag that stays
// on the same snap mark causes no repaint. It sends no action; that is up to the mouse and key
// handlers.
void XQCircularSlider::storePosition(float angle, float distance)
{
    // Nothing that is not a number reaches the stored position or the drawing.
    if (!std::isfinite(angle))
        angle = 0.0f;
    if (!std::isfinite(distance))
        distance = 0.0f;
    constrainAngleAndDistance(&angle, &distance);
    if (angle != m_angle || distance != m_distance) {
        m_angle = angle;
        m_distance = distance;
        update();
    }
}

// Turns widget coordinates into offsets in units of the maximum distance. The y axis is flipped,
// since widgets count downwards and angles go counter-clockwise. With a maximum of 1, a point half
// the knob's path right of the centre gives x 0.5; a point beyond the path exceeds 1 and is pulled
// back to the edge by storePosition.
void XQCircularSlider::setBallToClosestFitForLocation(QPointF point)
{
    const QPointF centre = discCentre();
    const float path = discRadius() - KnobPathInset;
    const float x = static_cast<float>(point.x() - centre.x()) / path * m_maxDistance;
    const float y = static_cast<float>(centre.y() - point.y()) / path * m_maxDistance;
    setXOffsetAndYOffset(x, y);
}

// Applies the rules in a fixed order: the outer limit, then edge or centre, then the forbidden
// centre, then the snap marks. The answer tells whether a rule stepped in; active snapping counts
// as a change even when the angle was on a mark already.
bool XQCircularSlider::constrainAngleAndDistance(float *angle, float *distance) const
{
    float a = *angle;
    float d = *distance;
    const float edge = m_maxDistance;
    bool changed = false;
    if (d > edge) {
        d = edge;
        changed = true;
    }
    if (d < edge && !m_allowsNonEdge) {
        // With only edge and centre allowed, the nearer one wins: for a maximum of 1, distance 0.4
        // falls to the centre, 0.5 and 0.6 go to the edge. Without the centre everything goes to
        // the edge.
        if (d < edge / 2.0f && m_allowsCenter) {
            if (a != 0.0f || d != 0.0f) {
                a = 0.0f;
                d = 0.0f;
                changed = true;
            }
        } else {
            d = edge;
            changed = true;
        }
    }
    // Reached with distance 0 only if places off the edge are allowed; the knob then stops just
    // beside the centre, to the right.
    if (d == 0.0f && !m_allowsCenter) {
        a = 0.0f;
        d = 0.01f;
        changed = true;
    }
    if (m_snapBehavior == Always ||
        (m_snapBehavior == WhileShiftHeld && currentModifiers().testFlag(Qt::ShiftModifier))) {
        // Without marks there is no step to divide by, so the angle stays as it is.
        if (m_snapMarks > 0) {
            const float step = TwoPi / static_cast<float>(m_snapMarks);
            // Works in 0..2 Pi so that rounding down finds the mark below. With 8 marks, 45
            // degrees apart, -100 degrees becomes 260, lies between 225 and 270, snaps to 270 and
            // goes back as -90. A tie goes to the upper mark.
            const float turned = a < 0.0f ? a + TwoPi : a;
            const float lower = std::floor(turned / step) * step;
            const float upper = lower + step;
            float snapped = turned - lower < upper - turned ? lower : upper;
            if (snapped > Pi)
                snapped -= TwoPi;
            a = snapped;
        }
        changed = true;
    }
    *angle = a;
    *distance = d;
    return changed;
}

// Applies the rules again to the stored position after a setting has changed, so that a place no
// longer allowed is left at once. No action is sent for such a move.
bool XQCircularSlider::constrainState()
{
    float angle = m_angle;
    float distance = m_distance;
    if (!constrainAngleAndDistance(&angle, &distance))
        return false;
    m_angle = angle;
    m_distance = distance;
    update();
    return true;
}

// Settings -----------------------------------------------------------------------------

void XQCircularSlider::setAppearance(int appearance)
{
    if (appearance == -1)
        appearance = AutomaticTint;
    if (appearance == m_appearance)
        return;
    m_appearance = appearance;
    update();
}

void XQCircularSlider::setAllowsCenterPoint(bool allows)
{
    m_allowsCenter = allows;
    constrainState();
    update();
}

void XQCircularSlider::setAllowsNonEdgePositions(bool allows)
{
    m_allowsNonEdge = allows;
    constrainState();
    update();
}

void XQCircularSlider::setMaximumDistance(float distance)
{
    // The knob's place is divided by it: only a positive number is taken.
    if (!std::isfinite(distance) || distance <= 0.0f)
        return;
    m_maxDistance = distance;
    constrainState();
    update();
}

// Only repaints: the knob keeps its place until the next position change or constrainState snaps
// it.
void XQCircularSlider::setSnapBehavior(int behaviour)
{
    if (behaviour == m_snapBehavior)
        return;
    m_snapBehavior = behaviour;
    update();
}

void XQCircularSlider::setNumberOfSnapMarks(int marks)
{
    if (marks == m_snapMarks)
        return;
    m_snapMarks = marks;
    update();
}

void XQCircularSlider::setDrawTicksBehavior(int behaviour)
{
    if (behaviour == m_drawSnapBehavior)
        return;
    m_drawSnapBehavior = behaviour;
    update();
}

// The target only decides whether the call is made; the action itself receives just the slider.
// True means the action ran, and after that the slider may be gone, so callers that go on must
// check.
bool XQCircularSlider::sendActionTo(const Action &action, QObject *target)
{
    if (!action || !target)
        return false;
    action(this);
    return true;
}

// Geometry -----------------------------------------------------------------------------

QRectF XQCircularSlider::discRect() const
{
    return QRectF(0.0, 0.0, width(), height()).adjusted(DiscInset, DiscInset, -DiscInset, -DiscInset);
}

// Taken from the width alone, and discCentre uses it for both axes: the geometry expects a square
// widget.
float XQCircularSlider::discRadius() const
{
    return static_cast<float>(discRect().width()) / 2.0f;
}

QPointF XQCircularSlider::discCentre() const
{
    const QRectF disc = discRect();
    const qreal radius = discRadius();
    return {disc.x() + radius, disc.y() + radius};
}

// The inverse of setBallToClosestFitForLocation, with the same path and the same flipped y axis.
// The two must change together, or a dragged knob would not stay under the pointer.
QPointF XQCircularSlider::knobCentre() const
{
    float x = 0.0f;
    float y = 0.0f;
    getXOffsetAndYOffset(&x, &y);
    const float reach = (discRadius() - KnobPathInset) / m_maxDistance;
    return discCentre() + QPointF(reach * x, -reach * y);
}

int XQCircularSlider::currentTint() const
{
    const int tint = m_appearance == AutomaticTint ? systemControlTint(palette()) : m_appearance;
    // Comes after the automatic tint is resolved, so that blue and graphite fade alike whether
    // chosen or taken from the system. Other tints keep their look in an inactive window.
    if ((tint == BlueTint || tint == GraphiteTint) && (!isActiveWindow() || !isEnabled()))
        return InactiveTint;
    return tint;
}

// During a drag the answer comes from the drag's own events, which keeps snapping and tick marks
// in step with the position being worked out, even when the keyboard's state has moved on.
Qt::KeyboardModifiers XQCircularSlider::currentModifiers() const
{
    return m_tracking ? m_trackingModifiers : QGuiApplication::keyboardModifiers();
}

// Drawing ------------------------------------------------------------------------------

XQCircularSlider::Style XQCircularSlider::style() const
{
    // The plain appearance wins over the size; otherwise only the three exact sizes have images.
    // An empty style makes drawSlider draw the plain track and knob.
    if (m_appearance == PlainAppearance)
        return {};
    const QSize size = this->size();
    if (size == QSize(80, 80))
        return {CircularSliderImages::baseImageName(m_allowsCenter, m_allowsNonEdge, true), 8, true};
    if (size == QSize(60, 60))
        return {CircularSliderImages::baseImageName(m_allowsCenter, m_allowsNonEdge, false), 6, false};
    if (size == QSize(200, 200))
        return {m_whites ? u"whitewheel"_s : u"colourwheel"_s, 7, false};
    return {};
}

bool XQCircularSlider::ticksShown() const
{
    if (m_snapMarks <= 0)
        return false;
    // The Shift setting also needs the highlighted knob, so pressing Shift outside a drag shows no
    // marks.
    return m_drawSnapBehavior == Always || (m_drawSnapBehavior == WhileShiftHeld && m_ballHighlighted &&
                                            currentModifiers().testFlag(Qt::ShiftModifier));
}

void XQCircularSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawSlider(painter);
}

void XQCircularSlider::drawSlider(QPainter &painter)
{
    const QSize size = this->size();
    const bool standard = size == QSize(80, 80) || size == QSize(60, 60) || size == QSize(200, 200);
    if (!standard && !g_reportedNonStandardSize) {
        g_reportedNonStandardSize = true;
        logLine(LogLevel::Detailed,
                QString::asprintf("Using Quartz appearance due to non-standard size for XQCircularSlider (%fx%f).  "
                                  "Standard sizes are 60x60 and 80x80.",
                                  static_cast<double>(width()), static_cast<double>(height())));
    }
    const Style look = style();
    // Kept in a member because the press test in mousePressEvent uses the same radius as the drawn
    // knob.
    m_ballRadius = look.ballRadius;
    const float opacity = isEnabled() ? 1.0f : DisabledOpacity;
    const qreal pixelRatio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap base =
        look.baseImage.isEmpty() ? QPixmap() : CircularSliderImages::baseImage(look.baseImage, width(), pixelRatio);
    if (!base.isNull()) {
        const QRectF bounds(0.0, 0.0, width(), height());
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The image is drawn twice with a dark disc between: the first pass leaves the rim outside
        // the disc at full strength, the second fades the disc by brightness. At 0 the disc stays
        // dark grey; at 0.5 an opaque white pixel comes out as 0.5 * 1 + 0.5 * 0.2 = 0.6.
        painter.drawPixmap(bounds, base, QRectF(base.rect()));
        painter.setPen(Qt::NoPen);
        painter.setBrush(calibratedWhite(0.2f));
        painter.drawEllipse(discRect());
        painter.setOpacity(m_brightness);
        painter.drawPixmap(bounds, base, QRectF(base.rect()));
        painter.setOpacity(1.0);
    } else {
        drawPlainTrack(painter, opacity);
    }
    if (ticksShown())
        drawTicks(painter);
    // Without a base image the knob is drawn plain as well, so that an image knob never sits on a
    // plain track.
    drawKnob(painter, base.isNull() ? Style{} : look, opacity);
    painter.restore();
}

void XQCircularSlider::drawPlainTrack(QPainter &painter, float opacity) const
{
    const QPainterPath track =
        CircularSliderImages::track(QRectF(0.0, 0.0, width(), height()), discRect(), m_allowsCenter, m_allowsNonEdge);
    painter.setOpacity(opacity);
    painter.setBrush(calibratedWhite(0.8f));
    painter.setPen(QPen(calibratedWhite(0.4f), 1.0));
    painter.drawPath(track);
    painter.setOpacity(1.0);
}

void XQCircularSlider::drawTicks(QPainter &painter) const
{
    const QRectF disc = discRect();
    const QPointF centre = disc.center();
    // Half the disc plus 5: a mark starts 5 outside the disc and ends 10 outside it.
    const qreal across = (disc.width() + 10.0) / 2.0;
    const qreal down = (disc.height() + 10.0) / 2.0;
    painter.setPen(QPen(QColor::fromRgbF(0.0f, 0.0f, 0.0f, isEnabled() ? 0.52f : 0.25f), 1.0));
    for (int i = 0; i < m_snapMarks; ++i) {
        const qreal angle = i * static_cast<double>(TwoPi) / m_snapMarks;
        // The sine is negated so that marks run counter-clockwise like the stored angle; mark 0
        // points right, where snapping has its first mark too.
        const QPointF direction(std::cos(angle), -std::sin(angle));
        painter.drawLine(centre + QPointF(direction.x() * across, direction.y() * down),
                         centre + QPointF(direction.x() * (across + 5.0), direction.y() * (down + 5.0)));
    }
}

void XQCircularSlider::drawKnob(QPainter &painter, const Style &look, float opacity) const
{
    const QString name = look.baseImage.isEmpty()
                             ? QString()
                             : CircularSliderImages::knobImageName(currentTint(), m_ballHighlighted, look.bigKnob);
    const qreal pixelRatio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The image needs 4 more on each side than the knob's radius: radius 8 gives a square of 24.
    const int withImage = m_ballRadius + 4;
    const QPixmap image = name.isEmpty() ? QPixmap() : CircularSliderImages::knobImage(name, 2 * withImage, pixelRatio);
    const int half = image.isNull() ? m_ballRadius : withImage;
    const QPointF centre = knobCentre();
    // Rounded to whole coordinates, as the grab offset in mousePressEvent is, so that drawing and
    // hit test agree on the knob's place.
    const QRectF rect(std::round(centre.x() - half), std::round(centre.y() - half), 2 * half, 2 * half);
    painter.setOpacity(opacity);
    if (!image.isNull()) {
        painter.drawPixmap(rect, image, QRectF(image.rect()));
    } else {
        painter.setBrush(calibratedWhite(m_ballHighlighted ? 0.4f : 0.6f));
        painter.setPen(QPen(Qt::black, 1.0));
        painter.drawEllipse(rect);
    }
    painter.setOpacity(1.0);
}

// Tracking -----------------------------------------------------------------------------

void XQCircularSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_tracking) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The radius from the last paint may be out of date, for instance after a resize.
    m_ballRadius = style().ballRadius;
    const QPointF press = event->position();
    const QPointF knob = knobCentre();
    const QPointF grab = press - QPointF(std::round(knob.x()), std::round(knob.y()));
    const bool onKnob = std::hypot(grab.x(), grab.y()) <= m_ballRadius + 1;
    const QPointF fromCentre = press - discCentre();
    const float reach = static_cast<float>(std::hypot(fromCentre.x(), fromCentre.y()));
    const float radius = discRadius();
    bool grabs = false;
    // Off the knob, a press near the centre counts only if the centre is allowed; elsewhere it
    // must be within 6 of the edge unless places inside are allowed. A press outside the disc is
    // ignored and can go on to the parent.
    if (!onKnob && reach < radius + 1.0f)
        grabs = reach <= CentreGrabRadius ? m_allowsCenter : (reach >= radius - RimWidth || m_allowsNonEdge);
    if (!onKnob && !grabs) {
        event->ignore();
        return;
    }
    event->accept();
    // The tracking state is complete before the knob moves, because snapping reads the modifiers
    // of the drag once m_tracking is set.
    m_tracking = true;
    // Keeps the distance between pointer and knob centre, so that a knob grabbed near its rim does
    // not jump. A press elsewhere brings the knob to the pointer, with no offset.
    m_grabOffset = onKnob ? grab : QPointF();
    m_lastPointer = press;
    m_trackingModifiers = event->modifiers();
    m_fineAnchor.reset();
    if (m_trackingModifiers & FineModifiers)
        m_fineAnchor = press - m_grabOffset;
    qApp->installEventFilter(this);
    if (!onKnob) {
        const QPointer<XQCircularSlider> self(this);
        setBallToClosestFitForLocation(press);
        if (m_continuous)
            sendAction();
        // The action may have deleted the slider, or ended the drag by hiding it; highlighting the
        // knob then would touch a dead object or leave it lit.
        if (!self || !m_tracking)
            return;
    }
    m_ballHighlighted = true;
    update();
}

// Moves the knob for one pointer position and set of modifiers, and leaves the sending of the
// action to the caller. The event filter calls it with the last pointer, so a modifier key takes
// effect without a mouse movement.
void XQCircularSlider::track(QPointF pointer, Qt::KeyboardModifiers modifiers)
{
    if (Log::enabled(LogLevel::Packet))
        logLine(LogLevel::Packet, u"inside while loop F"_s);
    m_lastPointer = pointer;
    m_trackingModifiers = modifiers;
    const QPointF location = pointer - m_grabOffset;
    QPointF place = location;
    if (modifiers & FineModifiers) {
        // Fine mode measures from where it began, so entering it does not move the knob. From
        // there, 50 of pointer movement gives 5 of knob movement.
        if (!m_fineAnchor)
            m_fineAnchor = location;
        place = *m_fineAnchor + (location - *m_fineAnchor) * FineShare;
    } else {
        // Leaving fine mode drops the anchor: the knob goes straight to the pointer, and the next
        // fine stretch starts from there.
        m_fineAnchor.reset();
    }
    setBallToClosestFitForLocation(place);
}

void XQCircularSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_tracking || !event->buttons().testFlag(Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    track(event->position(), event->modifiers());
    if (m_continuous)
        sendAction();
}

void XQCircularSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_tracking || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The release may lie away from the last move, so its position is taken before the final
    // action.
    track(event->position(), event->modifiers());
    endTracking(true);
}

// Watches the whole application because keys go to the focused widget, which need not be the
// slider. It only listens: the events go on to their receivers.
bool XQCircularSlider::eventFilter(QObject *watched, QEvent *event)
{
    if (m_tracking && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifier modifier = modifierOfKey(key->key());
        if (modifier != Qt::NoModifier && !key->isAutoRepeat()) {
            // Built from the modifiers known so far, adding or removing the one key, since a
            // modifier key's own event may not yet count it.
            Qt::KeyboardModifiers modifiers = m_trackingModifiers;
            modifiers.setFlag(modifier, event->type() == QEvent::KeyPress);
            // A key event passes here once for every widget it is offered to.
            if (modifiers != m_trackingModifiers) {
                update(); // tick marks may appear or vanish
                track(m_lastPointer, modifiers);
                if (m_continuous)
                    sendAction();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The filter and m_tracking are cleared before the final action, so that an action which hides the
// slider does not end the drag a second time through hideEvent.
void XQCircularSlider::endTracking(bool sendFinalAction)
{
    const QPointer<XQCircularSlider> self(this);
    qApp->removeEventFilter(this);
    m_tracking = false;
    m_fineAnchor.reset();
    if (sendFinalAction)
        sendAction();
    // The final action may have deleted the slider.
    if (!self)
        return;
    m_ballHighlighted = false;
    update();
}

void XQCircularSlider::hideEvent(QHideEvent *event)
{
    // A hidden slider hears no more of the mouse: the drag ends where it is.
    if (m_tracking)
        endTracking(false);
    QWidget::hideEvent(event);
}

void XQCircularSlider::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ActivationChange:
    // Both changes affect the knob's tint, and the enabled state also sets the opacity and the
    // strength of the tick marks.
    case QEvent::EnabledChange:
        update();
        break;
    case QEvent::PaletteChange:
        // Only the automatic tint is taken from the palette; the other colours drawn are fixed.
        if (m_appearance == AutomaticTint)
            update();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}
