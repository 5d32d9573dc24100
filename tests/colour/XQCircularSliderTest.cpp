// The circular slider: its angle units, the constraints on a position, tracking the knob
// with synthetic mouse and key events (grab offset, jump, centre and rim, fine mode),
// and its drawing (the wheels dimmed by brightness, the plain look, the disabled look,
// the tint).
#include "DrawnControlsSupport.h"

#include "colour/CircularSliderImages.h"
#include "colour/XQCircularSlider.h"
#include "foundation/Log.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
// The wheel of the picker: 200 x 200, centre (100, 100), the knob's path of radius 86.5.
constexpr float Path = 86.5f;
const QPointF Centre(100.0, 100.0);

// A slider set up as the picker's wheel: angles in degrees, any position allowed.
struct Wheel
{
    Wheel()
    {
        slider.resize(200, 200);
        slider.setAngleUnits(XQCircularSlider::DegreesClockwiseFromTop);
        // The slider serves as its own target, because an action is not delivered once its target
        // is gone.
        slider.setTarget(&slider);
        // Counts the actions sent, so that a test can tell a move that was reported from one that
        // was not. The lambda holds this, so a Wheel has to stay where it was built.
        slider.setAction([this](XQCircularSlider *) { ++actions; });
    }
    QPointF knob() const { return slider.knobCentre(); }

    XQCircularSlider slider;
    int actions = 0;
};

// Sends one left-button event straight to the widget, so its effects are there on return. Qt tells
// the button that caused an event from the buttons still held: a move has no cause but the left
// button held, a release has the left button as cause and none held.
void mouse(QWidget &widget, QEvent::Type type, QPointF position, Qt::KeyboardModifiers modifiers = {})
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, position, widget.mapToGlobal(position), button, buttons, modifiers);
    QApplication::sendEvent(&widget, &event);
}

// As on X11, `modifiers` are those held before the key: a modifier key's own press or
// release flips its flag in what the event reports.
void key(QWidget &widget, QEvent::Type type, Qt::Key which, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent event(type, which, modifiers);
    QApplication::sendEvent(&widget, &event);
}

// Qt takes the application's modifiers from key presses alone: a press that reports
// none clears them for the tests that follow.
void forgetModifiers(QWidget &widget)
{
    key(widget, QEvent::KeyPress, Qt::Key_A, {});
    ASSERT_EQ(QGuiApplication::keyboardModifiers(), Qt::NoModifier);
}

// Compares within a hundredth of a pixel unless told otherwise. Each message adds the other
// coordinate, so that one failure shows the whole point.
void expectNear(QPointF actual, QPointF expected, double tolerance = 0.01)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance) << "y " << actual.y();
    EXPECT_NEAR(actual.y(), expected.y(), tolerance) << "x " << actual.x();
}

// Draws the slider into an image of physical pixels, 400 x 400 for a 200 x 200 slider at ratio 2,
// while the painter keeps working in the slider's own coordinates. The transparent fill matters:
// places the slider leaves alone keep alpha 0, which the checks outside the disc rely on.
QImage render(XQCircularSlider &slider, qreal pixelRatio = 1.0)
{
    QImage image(slider.size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    slider.drawSlider(painter);
    return image;
}

// Takes a point in the slider's coordinates and scales it to physical pixels, cutting off the
// fraction: (143.25, 100) reads pixel (143, 100) at ratio 1 and (286, 200) at ratio 2.
QColor pixel(const QImage &image, QPointF point)
{
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>(point.x() * ratio), static_cast<int>(point.y() * ratio));
}

// Angle units ----------------------------------------------------------------------------

struct DegreesCase
{
    float degrees;
    // The expected offsets as fractions of the path's radius, with y growing upwards.
    float x, y;
};

class SliderDegrees : public testing::TestWithParam<DegreesCase>
{
};

// Sets an angle and reads it back both as offsets and as an angle, then checks the knob on screen.
// For 90 degrees the offsets are (1, 0) and the knob is at (186.5, 100); for 45 degrees both
// offsets are about 0.707 and the knob is near (161.2, 38.8).
TEST_P(SliderDegrees, ZeroIsAtTheTopAndAnglesGrowClockwise)
{
    const DegreesCase c = GetParam();
    Wheel wheel;
    wheel.slider.setAngleAndDistance(c.degrees, 1.0f);
    float x = 0, y = 0, degrees = 0, distance = 0;
    wheel.slider.getXOffsetAndYOffset(&x, &y);
    wheel.slider.getAngleAndDistance(&degrees, &distance);
    EXPECT_NEAR(x, c.x, 1e-5f);
    EXPECT_NEAR(y, c.y, 1e-5f);
    EXPECT_NEAR(degrees, c.degrees, 1e-4f);
    EXPECT_FLOAT_EQ(distance, 1.0f);
    // Up on screen is up: y grows downwards in the widget.
    expectNear(wheel.knob(), Centre + QPointF(Path * c.x, -Path * c.y));
}

INSTANTIATE_TEST_SUITE_P(Table, SliderDegrees,
                         testing::Values(DegreesCase{0.0f, 0.0f, 1.0f}, DegreesCase{90.0f, 1.0f, 0.0f},
                                         DegreesCase{180.0f, 0.0f, -1.0f}, DegreesCase{270.0f, -1.0f, 0.0f},
                                         DegreesCase{45.0f, std::sqrt(0.5f), std::sqrt(0.5f)}));

// Uses a slider with its default units, radians counted from the positive x axis. The offsets (3,
// 4) have length 5, so the distance is cut to 1 while the angle stays atan2(4, 3), about 0.927.
TEST(SliderOffsets, OffsetsBeyondTheEdgeStopAtItInTheirDirection)
{
    XQCircularSlider slider;
    slider.setXOffsetAndYOffset(3.0f, 4.0f);
    float angle = 0, distance = 0;
    slider.getAngleAndDistance(&angle, &distance);
    EXPECT_FLOAT_EQ(distance, 1.0f);
    EXPECT_FLOAT_EQ(angle, std::atan2(4.0f, 3.0f));
    // The centre has no direction, so its angle is read back as 0, not as the one stored before.
    slider.setXOffsetAndYOffset(0.0f, 0.0f);
    slider.getAngleAndDistance(&angle, &distance);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(distance, 0.0f);
    // Nothing that is not a number is stored.
    slider.setAngleAndDistance(std::nanf(""), std::numeric_limits<float>::infinity());
    slider.getAngleAndDistance(&angle, &distance);
    EXPECT_TRUE(std::isfinite(angle) && std::isfinite(distance));
}

// Constraints ----------------------------------------------------------------------------

struct ConstraintCase
{
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores.
    const char *name;
    bool allowsCenter;
    bool allowsNonEdge;
    // Handed to setSnapBehavior as it is: in the table 0 leaves the angle alone, 1 snaps it, and 2
    // leaves it alone as long as Shift is not held.
    int snap;
    float angle, distance;
    float expectedAngle, expectedDistance;
    // What constrainAngleAndDistance returns: true when it had to alter the position.
    bool changed;
};

class SliderConstraints : public testing::TestWithParam<ConstraintCase>
{
};

// Asks for the constrained form of a position directly, without a mouse. The angles are in
// radians, the default units.
TEST_P(SliderConstraints, MovePositionsTheSettingsForbid)
{
    const ConstraintCase c = GetParam();
    XQCircularSlider slider;
    slider.setAllowsCenterPoint(c.allowsCenter);
    slider.setAllowsNonEdgePositions(c.allowsNonEdge);
    slider.setSnapBehavior(c.snap);
    // The position is altered in place through the pointers, so the const case is copied first.
    float angle = c.angle, distance = c.distance;
    EXPECT_EQ(slider.constrainAngleAndDistance(&angle, &distance), c.changed);
    EXPECT_NEAR(angle, c.expectedAngle, 1e-5f);
    EXPECT_NEAR(distance, c.expectedDistance, 1e-6f);
}

// An edge-only slider sends a position to whichever allowed place is nearer: 0.3 goes to the
// centre and 0.6 to the edge, but without a centre 0.3 goes to the edge too. A position that ends
// at the centre loses its angle, and where the centre is forbidden, distance 0 becomes 0.01 at
// angle 0. The marks lie Pi/4, about 0.785, apart, so 0.5 is past the halfway point of 0.393 and
// snaps up to 0.785; -0.5 mirrors that.
INSTANTIATE_TEST_SUITE_P(
    Table, SliderConstraints,
    testing::Values(
        ConstraintCase{"beyondTheEdge", true, true, 0, 1.0f, 1.5f, 1.0f, 1.0f, true},
        ConstraintCase{"insideIsFree", true, true, 0, 1.0f, 0.3f, 1.0f, 0.3f, false},
        ConstraintCase{"edgeOnlyNearTheCentre", true, false, 0, 1.0f, 0.3f, 0.0f, 0.0f, true},
        ConstraintCase{"edgeOnlyAtTheCentre", true, false, 0, 0.0f, 0.0f, 0.0f, 0.0f, false},
        ConstraintCase{"edgeOnlyOutwards", true, false, 0, 1.0f, 0.6f, 1.0f, 1.0f, true},
        ConstraintCase{"edgeOnlyNoCentre", false, false, 0, 1.0f, 0.3f, 1.0f, 1.0f, true},
        ConstraintCase{"noCentre", false, true, 0, 2.0f, 0.0f, 0.0f, 0.01f, true},
        ConstraintCase{"snapsToTheNearerMark", true, true, 1, 0.5f, 0.5f, Pi / 4.0f, 0.5f, true},
        ConstraintCase{"snapsNegativeAngles", true, true, 1, -0.5f, 0.5f, -Pi / 4.0f, 0.5f, true},
        ConstraintCase{"snapsOnlyWithShift", true, true, 2, 0.5f, 0.5f, 0.5f, 0.5f, false}),
    [](const testing::TestParamInfo<ConstraintCase> &param) { return std::string(param.param.name); });

// The setters apply the new rule to the stored position at once. The knob at 0.3 first falls to
// the centre, the nearer allowed place, and when the centre is forbidden as well it has only the
// edge left.
TEST(SliderConstraints, ChangingASettingMovesTheStoredKnob)
{
    XQCircularSlider slider;
    slider.setXOffsetAndYOffset(0.0f, 0.3f);
    slider.setAllowsNonEdgePositions(false);
    // Starting values that differ from the 0 expected first, so that a call which wrote nothing
    // would be noticed.
    float angle = 1, distance = 1;
    slider.getAngleAndDistance(&angle, &distance);
    EXPECT_EQ(distance, 0.0f);
    slider.setAllowsCenterPoint(false);
    slider.getAngleAndDistance(&angle, &distance);
    EXPECT_EQ(distance, 1.0f);
}

// Tracking -------------------------------------------------------------------------------

TEST(SliderTracking, APressOnTheKnobKeepsTheGrabOffset)
{
    Wheel wheel;
    wheel.slider.setAngleAndDistance(90.0f, 1.0f); // the knob at (186.5, 100)
    // The press is 1.5 right of the knob and 3 below it, close enough to grab it. The knob neither
    // moves nor sends an action, because a grab alone changes no position.
    mouse(wheel.slider, QEvent::MouseButtonPress, {188.0, 103.0});
    EXPECT_TRUE(wheel.slider.isBallHighlighted());
    expectNear(wheel.knob(), {186.5, 100.0});
    EXPECT_EQ(wheel.actions, 0);
    // The offset is taken from the knob's drawn (rounded) place, (187, 100).
    mouse(wheel.slider, QEvent::MouseMove, {150.0, 103.0});
    // The offset is (188, 103) less (187, 100), which is (1, 3); the pointer at (150, 103)
    // therefore puts the knob at (149, 100).
    expectNear(wheel.knob(), {149.0, 100.0});
    EXPECT_EQ(wheel.actions, 1);
    mouse(wheel.slider, QEvent::MouseButtonRelease, {140.0, 83.0});
    // The release is a last move as well: (140, 83) less (1, 3) is (139, 80), and it sends an
    // action of its own.
    expectNear(wheel.knob(), {139.0, 80.0});
    EXPECT_EQ(wheel.actions, 2);
    EXPECT_FALSE(wheel.slider.isBallHighlighted());
}

TEST(SliderTracking, APressElsewhereInTheDiscMakesTheKnobJumpThere)
{
    Wheel wheel;
    mouse(wheel.slider, QEvent::MouseButtonPress, {100.0, 50.0});
    // The press is 50 above the centre, well inside the path of 86.5, so the knob lands exactly
    // under the pointer at angle 0. Unlike a grab, the jump changes the position and so sends an
    // action.
    expectNear(wheel.knob(), {100.0, 50.0});
    EXPECT_EQ(wheel.actions, 1);
    float degrees = -1;
    // A null pointer is allowed for the value that is not wanted.
    wheel.slider.getAngleAndDistance(&degrees, nullptr);
    EXPECT_NEAR(degrees, 0.0f, 1e-4f);
    // Tracking follows the pointer itself, without offset.
    mouse(wheel.slider, QEvent::MouseMove, {70.0, 100.0});
    expectNear(wheel.knob(), {70.0, 100.0});
    mouse(wheel.slider, QEvent::MouseButtonRelease, {70.0, 100.0});
}

struct PressCase
{
    const char *name;
    bool allowsCenter;
    bool allowsNonEdge;
    QPointF press;
    // Whether the press starts a drag. If it does, the knob has to leave the left edge, so exactly
    // one action is expected.
    bool grabs;
};

class SliderPress : public testing::TestWithParam<PressCase>
{
};

// A press is taken only if it lies near a position the settings allow. A refused press must leave
// no trace: no highlight, no action and the knob where it was.
TEST_P(SliderPress, GrabsOnlyWhereTheKnobMayGo)
{
    const PressCase c = GetParam();
    Wheel wheel;
    wheel.slider.setAllowsCenterPoint(c.allowsCenter);
    wheel.slider.setAllowsNonEdgePositions(c.allowsNonEdge);
    wheel.slider.setAngleAndDistance(270.0f, 1.0f); // the knob at the left edge, out of the way
    const QPointF before = wheel.knob();
    mouse(wheel.slider, QEvent::MouseButtonPress, c.press);
    EXPECT_EQ(wheel.slider.isBallHighlighted(), c.grabs);
    EXPECT_EQ(wheel.actions, c.grabs ? 1 : 0);
    if (!c.grabs)
        expectNear(wheel.knob(), before);
    // Ends the drag where one began; where the press was refused, the release has nothing to end.
    mouse(wheel.slider, QEvent::MouseButtonRelease, c.press);
}

// Measured from the centre: 2 or 3 pixels count as near it, and are refused only where the centre
// is forbidden. On an edge slider 40 is neither near the centre nor near the path at 86.5, while
// 84 is near enough to the path. With any position allowed, 90 is still taken although it is past
// the path, but the corner, at about 134, is not.
INSTANTIATE_TEST_SUITE_P(
    Table, SliderPress,
    testing::Values(PressCase{"nearTheCentre", true, true, {102.0, 100.0}, true},
                    PressCase{"nearTheCentreOfAnEdgeSlider", true, false, {100.0, 103.0}, true},
                    PressCase{"nearTheCentreWithoutCentre", false, false, {102.0, 100.0}, false},
                    PressCase{"insideAnEdgeSlider", true, false, {100.0, 60.0}, false},
                    PressCase{"onTheRimOfAnEdgeSlider", true, false, {100.0, 16.0}, true},
                    PressCase{"outsideTheDisc", true, true, {195.0, 195.0}, false},
                    PressCase{"justOutsideTheEdge", true, true, {100.0, 10.0}, true}),
    [](const testing::TestParamInfo<PressCase> &param) { return std::string(param.param.name); });

// The actions of the press and the move are held back, and the release sends a single one in place
// of both.
TEST(SliderTracking, WithoutContinuousTheActionIsSentOnlyAtTheRelease)
{
    Wheel wheel;
    wheel.slider.setContinuous(false);
    mouse(wheel.slider, QEvent::MouseButtonPress, {100.0, 50.0});
    mouse(wheel.slider, QEvent::MouseMove, {100.0, 60.0});
    EXPECT_EQ(wheel.actions, 0);
    mouse(wheel.slider, QEvent::MouseButtonRelease, {100.0, 70.0});
    EXPECT_EQ(wheel.actions, 1);
}

// Pairs the key with its modifier flag, because the test needs both: the key for the press and
// release events, and the flag for the modifiers that mouse events report.
class SliderFineMode : public testing::TestWithParam<std::pair<Qt::Key, Qt::KeyboardModifier>>
{
};

TEST_P(SliderFineMode, TheKnobMovesATenthAsFarAndJumpsBackWhenTheModifierGoes)
{
    const auto [fineKey, fine] = GetParam();
    Wheel wheel;
    // The knob starts at the centre, so the press one pixel to its right grabs it with an offset
    // of (1, 0).
    wheel.slider.setXOffsetAndYOffset(0.0f, 0.0f);
    // Held at the press: measured from the press.
    mouse(wheel.slider, QEvent::MouseButtonPress, {101.0, 100.0}, fine);
    mouse(wheel.slider, QEvent::MouseMove, {151.0, 100.0}, fine);
    // The pointer went 50 to the right since the press, so the knob went 5, from 100 to 105.
    expectNear(wheel.knob(), {105.0, 100.0});
    // Let go: the knob is under the pointer again (less the grab offset).
    key(wheel.slider, QEvent::KeyRelease, fineKey, fine);
    // The key event alone moves the knob, without a mouse event: the pointer was last at 151, and
    // less the offset of 1 that gives 150.
    expectNear(wheel.knob(), {150.0, 100.0});
    mouse(wheel.slider, QEvent::MouseMove, {151.0, 130.0});
    expectNear(wheel.knob(), {150.0, 130.0});
    // Held again during the drag: measured from there, without a jump.
    key(wheel.slider, QEvent::KeyPress, fineKey, {});
    // Pressing the key takes the pointer at (151, 130) and the knob at (150, 130) as the new
    // starting points, so nothing moves yet.
    expectNear(wheel.knob(), {150.0, 130.0});
    mouse(wheel.slider, QEvent::MouseMove, {121.0, 130.0}, fine);
    // The pointer went 30 to the left of the new starting point, so the knob went 3, from 150 to
    // 147.
    expectNear(wheel.knob(), {147.0, 130.0});
    mouse(wheel.slider, QEvent::MouseButtonRelease, {121.0, 130.0}, fine);
    // The release with the modifier still held keeps the fine position; the knob does not jump to
    // the pointer at the end.
    expectNear(wheel.knob(), {147.0, 130.0});
    EXPECT_FALSE(wheel.slider.isBallHighlighted());
    forgetModifiers(wheel.slider);
}

INSTANTIATE_TEST_SUITE_P(BothModifiers, SliderFineMode,
                         testing::Values(std::pair{Qt::Key_Alt, Qt::AltModifier},
                                         std::pair{Qt::Key_Control, Qt::ControlModifier}));

// The pointer is 50 right of the centre and 10 above it, about 78.7 degrees from the top. Eight
// marks lie 45 degrees apart, so the nearest is at 90, some 11 degrees on.
TEST(SliderTracking, ShiftDuringADragSnapsWhenTheSnapBehaviourAsks)
{
    Wheel wheel;
    wheel.slider.setSnapBehavior(XQCircularSlider::WhileShiftHeld);
    mouse(wheel.slider, QEvent::MouseButtonPress, {150.0, 90.0});
    float before = 0;
    wheel.slider.getAngleAndDistance(&before, nullptr);
    // The mouse does not move here: the key press by itself has to apply the constraint to the
    // drag under way.
    key(wheel.slider, QEvent::KeyPress, Qt::Key_Shift, {});
    float snapped = 0;
    wheel.slider.getAngleAndDistance(&snapped, nullptr);
    EXPECT_GT(std::abs(snapped - before), 1.0f);
    EXPECT_NEAR(snapped, 90.0f, 1e-3f); // the nearest of eight marks
    mouse(wheel.slider, QEvent::MouseButtonRelease, {150.0, 90.0}, Qt::ShiftModifier);
    key(wheel.slider, QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
    forgetModifiers(wheel.slider);
}

TEST(SliderTracking, ADisabledSliderIgnoresPresses)
{
    Wheel wheel;
    wheel.slider.setEnabled(false);
    // The event is still delivered to the disabled slider, so it is the handling of the press that
    // has to refuse it. The position is compared as well, since a jump without an action would
    // otherwise go unseen.
    const QPointF before = wheel.knob();
    mouse(wheel.slider, QEvent::MouseButtonPress, {100.0, 50.0});
    EXPECT_FALSE(wheel.slider.isBallHighlighted());
    EXPECT_EQ(wheel.actions, 0);
    expectNear(wheel.knob(), before);
}

// The slider must notice that its target was destroyed, without being told. At the end of the
// block the target is gone, sendAction reports false, and the count stays at the one action
// delivered before.
TEST(SliderTracking, TheActionNeedsALiveTarget)
{
    Wheel wheel;
    {
        QObject target;
        wheel.slider.setTarget(&target);
        EXPECT_TRUE(wheel.slider.sendAction());
    }
    EXPECT_FALSE(wheel.slider.sendAction());
    EXPECT_EQ(wheel.actions, 1);
}

// Drawing --------------------------------------------------------------------------------

struct WheelPixel
{
    QPointF point;
    // The colour expected at brightness 1. At brightness 0 each of these points has the same dark
    // grey, so that needs no field.
    QColor atFullBrightness;
};

// Hue runs counterclockwise from red at the right, and saturation grows from the centre to the
// path, so (143.25, 100), half of 86.5 from the centre, is half saturated. Brightness 0 leads not
// to black but to grey 51, a fifth of 255.
TEST(SliderDrawing, TheColourWheelShowsHueByAngleAndDimsToGreyWithBrightness)
{
    Wheel wheel;
    // At half distance the knob is drawn near (69, 131), clear of the points sampled below.
    wheel.slider.setAngleAndDistance(225.0f, 0.5f); // the knob down at the left, out of the way
    const WheelPixel pixels[] = {
        {{100.0, 100.0}, QColor(255, 255, 255)},            // the centre is white
        {{185.0, 100.0}, QColor(255, 0, 0)},                // red at the right
        {{100.0, 15.0}, QColor::fromHsvF(0.25f, 1.0f, 1.0f)}, // hue 0.25 at the top
        {{15.0, 100.0}, QColor(0, 255, 255)},               // hue 0.5 at the left
        {{100.0, 185.0}, QColor::fromHsvF(0.75f, 1.0f, 1.0f)}, // hue 0.75 at the bottom
        {{143.25, 100.0}, QColor(255, 127, 127)},            // half saturated half way out
    };
    // The same points are read at both pixel ratios, so the wheel has to keep its geometry when it
    // is drawn at double resolution.
    for (const qreal ratio : {1.0, 2.0}) {
        wheel.slider.setBrightness(1.0f);
        const QImage bright = render(wheel.slider, ratio);
        wheel.slider.setBrightness(0.0f);
        const QImage dark = render(wheel.slider, ratio);
        for (const WheelPixel &p : pixels) {
            EXPECT_TRUE(drawn::near(pixel(bright, p.point), p.atFullBrightness, 6))
                << ratio << "x at " << p.point.x() << "," << p.point.y() << ": "
                << drawn::describe(pixel(bright, p.point)).toStdString();
            // The grey is one flat colour, so it is held to a closer tolerance than the gradients.
            EXPECT_TRUE(drawn::near(pixel(dark, p.point), QColor(51, 51, 51), 2))
                << drawn::describe(pixel(dark, p.point)).toStdString();
        }
        EXPECT_EQ(pixel(bright, {3.0, 3.0}).alpha(), 0); // outside the disc
        EXPECT_EQ(pixel(dark, {3.0, 3.0}).alpha(), 0);
    }
    EXPECT_EQ(wheel.slider.ballRadius(), 7);
}

// The colour depends on x alone. Points at the same x, mirrored about the centre line, must match
// exactly: (30, 60) and (30, 140) for instance.
TEST(SliderDrawing, TheWhiteWheelGoesFromCoolAtTheLeftToWarmAtTheRightAlongEveryVerticalLine)
{
    Wheel wheel;
    wheel.slider.setWhites(true);
    // Parks the knob at the centre, away from the points that are read.
    wheel.slider.setAngleAndDistance(0.0f, 0.0f);
    const QImage image = render(wheel.slider);
    for (const qreal y : {60.0, 140.0}) {
        const QColor cool = pixel(image, {30.0, y});
        const QColor warm = pixel(image, {170.0, y});
        EXPECT_GT(cool.blue() - cool.red(), 40) << drawn::describe(cool).toStdString();
        EXPECT_GT(warm.red() - warm.blue(), 60) << drawn::describe(warm).toStdString();
        EXPECT_EQ(cool, pixel(image, {30.0, 200.0 - y}));
    }
    // Half way between cool and warm, the middle column is white.
    EXPECT_TRUE(drawn::near(pixel(image, {100.0, 40.0}), QColor(255, 255, 255), 3));
}

// The first slider to be drawn at another size logs its own size, and later ones log nothing. That
// holds for the whole process, so no test that runs before this one may draw a slider of a
// non-standard size.
TEST(SliderDrawing, OtherSizesAreDrawnPlainlyAndSaySoOncePerProcess)
{
    XQCircularSlider first;
    first.resize(120, 120);
    first.setXOffsetAndYOffset(0.0f, 0.0f);
    XQCircularSlider second;
    second.resize(90, 70);
    // Raised for the message and put back to 0 afterwards, so that the tests that follow stay
    // quiet.
    Log::setVerbosity(2);
    testing::internal::CaptureStderr();
    const QImage image = render(first);
    render(first);
    // A second slider with yet another size, which must not bring the message back.
    render(second);
    const QString log = QString::fromStdString(testing::internal::GetCapturedStderr());
    Log::setVerbosity(0);
    // Three drawings of two sliders, but one message.
    EXPECT_EQ(log.count(u"Using Quartz appearance"_s), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(u"non-standard size for XQCircularSlider (120.000000x120.000000).  Standard sizes are "
                             "60x60 and 80x80."_s))
        << log.toStdString();
    EXPECT_TRUE(drawn::near(pixel(image, {60.0, 30.0}), QColor(204, 204, 204), 2)); // the track
    EXPECT_TRUE(drawn::near(pixel(image, {60.0, 60.0}), QColor(153, 153, 153), 2)); // the knob
    EXPECT_EQ(first.ballRadius(), 7);
}

TEST(SliderDrawing, ADisabledStandardSliderDrawsTheInactiveKnobAtReducedOpacity)
{
    XQCircularSlider slider;
    slider.resize(80, 80);
    // Being disabled outranks the chosen appearance: the tint is the inactive one although blue
    // was asked for.
    slider.setAppearance(XQCircularSlider::BlueTint);
    slider.setXOffsetAndYOffset(0.0f, 0.0f);
    slider.setEnabled(false);
    EXPECT_EQ(slider.currentTint(), XQCircularSlider::InactiveTint);
    const QImage image = render(slider);
    EXPECT_EQ(slider.ballRadius(), 8);
    // The expected colour is worked out from the slider's own images, so the test checks how they
    // are combined and not how they look.
    const QImage base = CircularSliderImages::baseImage(u"bigCircularSlider"_s, 80, 1.0).toImage();
    const QImage knob = CircularSliderImages::knobImage(u"bigInactiveKnob"_s, 24, 1.0).toImage();
    // A missing image would yield invalid colours, and the comparison at the end would say
    // nothing.
    ASSERT_FALSE(base.isNull());
    ASSERT_FALSE(knob.isNull());
    // The slider's centre is (40, 40), and the knob standing there is 24 wide, so its own centre
    // pixel (12, 12) lies on top of it.
    const QColor under = base.pixelColor(40, 40);
    const QColor over = knob.pixelColor(12, 12);
    // The knob at opacity 0.6 over the base: 200 over 100 gives 120 + 40 = 160.
    const auto blend = [](int top, int bottom) { return static_cast<int>(std::lround(0.6 * top + 0.4 * bottom)); };
    const QColor expected(blend(over.red(), under.red()), blend(over.green(), under.green()),
                          blend(over.blue(), under.blue()));
    EXPECT_TRUE(drawn::near(image.pixelColor(40, 40), expected, 3)) << drawn::describe(image.pixelColor(40, 40)).toStdString();
}

TEST(SliderDrawing, TheAutomaticTintFollowsTheHighlightColour)
{
    XQCircularSlider slider;
    slider.resize(60, 60);
    slider.show();
    slider.activateWindow();
    // The tints below are expected of an active window, so a platform that activates none cannot
    // run this test.
    if (!QTest::qWaitForWindowActive(&slider))
        GTEST_SKIP() << "this platform activates no window";
    // This is a copy: a change to it reaches the slider only through setPalette.
    QPalette palette = slider.palette();
    palette.setColor(QPalette::Highlight, QColor(48, 120, 220));
    slider.setPalette(palette);
    EXPECT_EQ(slider.currentTint(), XQCircularSlider::BlueTint);
    // Almost without saturation, so it counts as graphite and not as blue.
    palette.setColor(QPalette::Highlight, QColor(128, 128, 132));
    slider.setPalette(palette);
    EXPECT_EQ(slider.currentTint(), XQCircularSlider::GraphiteTint);
    // The highlight is still the grey one, so blue here shows that an explicit appearance
    // overrides it.
    slider.setAppearance(XQCircularSlider::BlueTint);
    EXPECT_EQ(slider.currentTint(), XQCircularSlider::BlueTint);
}

// In the base names the first flag tells Circular and Target from Ring and Donut. In the knob
// names the number picks the tint, the second argument adds Highlighted and the third chooses
// between big and small.
TEST(SliderImages, EachSettingHasItsBaseAndKnobImage)
{
    EXPECT_EQ(CircularSliderImages::baseImageName(true, true, true), u"bigCircularSlider"_s);
    EXPECT_EQ(CircularSliderImages::baseImageName(true, false, false), u"smallTargetSlider"_s);
    EXPECT_EQ(CircularSliderImages::baseImageName(false, true, true), u"bigRingSlider"_s);
    EXPECT_EQ(CircularSliderImages::baseImageName(false, false, false), u"smallDonutSlider"_s);
    EXPECT_EQ(CircularSliderImages::knobImageName(1, true, false), u"smallBlueHighlightedKnob"_s);
    EXPECT_EQ(CircularSliderImages::knobImageName(2, false, true), u"bigGraphiteKnob"_s);
    // The inactive knob has no highlighted form, so the highlight flag is dropped.
    EXPECT_EQ(CircularSliderImages::knobImageName(-1, true, true), u"bigInactiveKnob"_s);
    // A tint outside the known ones gives an empty name, and an unknown image name a null image,
    // rather than some default.
    EXPECT_TRUE(CircularSliderImages::knobImageName(5, false, true).isEmpty());
    EXPECT_TRUE(CircularSliderImages::baseImage(u"noSuchSlider"_s, 80, 1.0).isNull());
    // Drawn once and shared.
    EXPECT_EQ(CircularSliderImages::knobImage(u"smallBlueKnob"_s, 22, 2.0).cacheKey(),
              CircularSliderImages::knobImage(u"smallBlueKnob"_s, 22, 2.0).cacheKey());
}

} // namespace
