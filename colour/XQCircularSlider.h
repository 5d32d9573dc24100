#pragma once

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

// A two-dimensional slider: a knob inside a disc, its position an angle and a distance
// from the centre, or x and y offsets. Offsets and angles are meant the usual
// mathematical way, y up and angles counter-clockwise from the right, whatever the
// widget's own axes; the distance of the edge is the maximum distance.
//
// The colour picker uses one of 200 x 200 as its colour wheel and white-temperature
// wheel. The standard sizes 60 x 60 and 80 x 80 draw a shaded track and knob; any other
// size, or appearance 3, is drawn plainly.
//
// Dragging the knob with Alt or Ctrl held moves it a tenth as far as the pointer; Shift
// snaps to the marks when the snap behaviour asks for it.
// Main thread only.
class XQCircularSlider final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(XQCircularSlider)

public:
    using Action = std::function<void(XQCircularSlider *sender)>;

    enum Appearance { AutomaticTint = 0, BlueTint = 1, GraphiteTint = 2, PlainAppearance = 3 };
    enum AngleUnits { Radians = 0, DegreesClockwiseFromTop = 1 };
    enum Behaviour { Never = 0, Always = 1, WhileShiftHeld = 2 };
    // The knob tint of a disabled slider, or of one whose window is not active.
    static constexpr int InactiveTint = -1;

    // The modifiers that put a drag into fine mode.
    static constexpr Qt::KeyboardModifiers FineModifiers = Qt::AltModifier | Qt::ControlModifier;
    // The inset of the disc from the bounds, and of the knob's path from the disc's edge.
    static constexpr float DiscInset = 10.5f;
    static constexpr float KnobPathInset = 3.0f;

    explicit XQCircularSlider(QWidget *parent = nullptr);
    ~XQCircularSlider() override;

    // Every setting back to what a new slider has; the geometry is kept.
    void resetToInitialSettings();

    // Position. In angle units 1 angles are degrees, 0 at the top, clockwise. Setters
    // constrain the position and redraw when it changes.
    void setAngleAndDistance(float angle, float distance);
    void getAngleAndDistance(float *angle, float *distance) const;
    void setXOffsetAndYOffset(float x, float y);
    void getXOffsetAndYOffset(float *x, float *y) const;
    // Moves the knob as close as it may go to `point`, in the slider's coordinates.
    void setBallToClosestFitForLocation(QPointF point);
    // Constrains the pair in place and answers whether anything changed.
    bool constrainAngleAndDistance(float *angle, float *distance) const;
    // Constrains the stored position; redraws and answers yes when it changed.
    bool constrainState();

    // Settings. Enabling is the widget's own: a disabled slider ignores the mouse and
    // draws at 0.6 opacity with the inactive knob.
    void setAppearance(int appearance);
    int appearance() const { return m_appearance; }
    void setAllowsCenterPoint(bool allows);
    bool allowsCenterPoint() const { return m_allowsCenter; }
    void setAllowsNonEdgePositions(bool allows);
    bool allowsNonEdgePositions() const { return m_allowsNonEdge; }
    void setMaximumDistance(float distance);
    float maximumDistance() const { return m_maxDistance; }
    void setSnapBehavior(int behaviour);
    int snapBehavior() const { return m_snapBehavior; }
    void setNumberOfSnapMarks(int marks);
    int numberOfSnapMarks() const { return m_snapMarks; }
    void setDrawTicksBehavior(int behaviour);
    int drawTicksBehavior() const { return m_drawSnapBehavior; }
    // Plain stores: the caller redraws.
    void setAngleUnits(int units) { m_angleUnits = units; }
    int angleUnits() const { return m_angleUnits; }
    void setContinuous(bool continuous) { m_continuous = continuous; }
    bool isContinuous() const { return m_continuous; }
    void setWhites(bool whites) { m_whites = whites; }
    bool getWhites() const { return m_whites; }
    void setBrightness(float brightness) { m_brightness = brightness; }
    float brightness() const { return m_brightness; }

    // The action runs with the slider as sender while its target is alive.
    void setTarget(QObject *target) { m_target = target; }
    QObject *target() const { return m_target; }
    void setAction(Action action) { m_action = std::move(action); }
    const Action &action() const { return m_action; }
    // Runs `action` for `target`; answers whether it ran (it needs both).
    bool sendActionTo(const Action &action, QObject *target);
    bool sendAction() { return sendActionTo(m_action, m_target); }

    // Geometry, in the slider's coordinates: the disc, its radius and centre, and the
    // knob's centre as drawn.
    QRectF discRect() const;
    float discRadius() const;
    QPointF discCentre() const;
    QPointF knobCentre() const;
    // The knob radius of the current size and appearance: 8, 6 or 7.
    int ballRadius() const { return m_ballRadius; }
    bool isBallHighlighted() const { return m_ballHighlighted; }
    // The knob tint the slider draws with now: 1 blue, 2 graphite, -1 inactive, or the
    // appearance itself when it is none of 0, 1 and 2.
    int currentTint() const;

    // Draws the slider as paintEvent() does.
    void drawSlider(QPainter &painter);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Style
    {
        QString baseImage; // empty: drawn without images
        int ballRadius = 7;
        bool bigKnob = false;
    };
    Style style() const;
    // Constrains a position in radians and stores it; redraws when it changed.
    void storePosition(float angle, float distance);
    void drawPlainTrack(QPainter &painter, float opacity) const;
    void drawTicks(QPainter &painter) const;
    void drawKnob(QPainter &painter, const Style &style, float opacity) const;
    bool ticksShown() const;
    Qt::KeyboardModifiers currentModifiers() const;

    // One step of a drag: the pointer at `pointer` with `modifiers` held.
    void track(QPointF pointer, Qt::KeyboardModifiers modifiers);
    void endTracking(bool sendFinalAction);

    // The fields, with the values of a new slider.
    QPointer<QObject> m_target;
    Action m_action;
    bool m_continuous = true;
    bool m_allowsCenter = true;
    bool m_allowsNonEdge = true;
    float m_maxDistance = 1.0f;
    int m_ballRadius = 0;
    int m_appearance = AutomaticTint;
    float m_angle = 0.0f;
    float m_distance = 1.0f;
    int m_angleUnits = Radians;
    int m_snapBehavior = Never;
    int m_snapMarks = 8;
    int m_drawSnapBehavior = Never;
    bool m_ballHighlighted = false;
    bool m_whites = false;
    float m_brightness = 1.0f;

    // A drag in progress: the grab offset, the last pointer location and modifiers,
    // and the fine-mode anchor while the fine modifier is held.
    bool m_tracking = false;
    QPointF m_grabOffset;
    QPointF m_lastPointer;
    Qt::KeyboardModifiers m_trackingModifiers;
    std::optional<QPointF> m_fineAnchor;
};
