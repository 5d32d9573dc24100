// The colour picker: clicks on its 200 x 200 wheel read back as hues and temperatures,
// colours set into it put the knob where they read back the same, the mode buttons and
// the brightness slider, its start-up state, and the rule that only the well that
// opened it hears of its changes.
#include "colour/ColourPickerView.h"
#include "colour/RBColorWell.h"
#include "colour/RBColourPicker.h"
#include "colour/XQCircularSlider.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>

#include <cmath>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Keeps each reported colour in order, so a test can check how many reports arrived as well as
// what they held.
class RecordingDelegate final : public QObject, public ColourPickerDelegate
{
public:
    void userHasPickedColor(const WarmthColour &colour) override { picked.append(colour); }
    QList<WarmthColour> picked;
};

// Sends a press and then a release at one point in the wheel's own coordinates. sendEvent delivers
// synchronously, so whatever the click reports has reached the delegate by the time this returns.
void clickWheel(RBColourPicker &picker, QPointF point)
{
    XQCircularSlider *wheel = picker.mainSlider();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The last button argument is the state after the event: the left button is held during
        // the press, and nothing is held once it is released.
        QMouseEvent event(type, point, wheel->mapToGlobal(point), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(wheel, &event);
    }
}

// A picker already wired to a recording delegate. The delegate is attached in the constructor
// body, after the picker is built, so the list holds only what happens from then on.
struct Picker
{
    Picker() { picker.setDelegate(&delegate); }

    XQCircularSlider &wheel() { return *picker.mainSlider(); }
    void click(QPointF point) { clickWheel(picker, point); }
    // The angle (degrees, 0 at the top) and distance of the knob.
    std::pair<float, float> knob()
    {
        float angle = 0, distance = 0;
        wheel().getAngleAndDistance(&angle, &distance);
        return {angle, distance};
    }

    // Declared before the picker so that it is destroyed after it; the picker never outlives the
    // delegate it points to.
    RecordingDelegate delegate;
    RBColourPicker picker;
};

// A white of the given brightness; passing nullopt gives a white that carries no temperature at
// all.
WarmthColour white(float level, std::optional<qint64> kelvin)
{
    WarmthColour colour = WarmthColour::fromWhite(level);
    colour.setKelvin(kelvin);
    return colour;
}

// Colours mode ---------------------------------------------------------------------------

struct HueClick
{
    QPointF point;
    float hue;
    // Distance from the centre as a fraction of the wheel's radius, which is 86.5 pixels here,
    // limited to 1.
    float saturation;
};

class PickerColourClicks : public testing::TestWithParam<HueClick>
{
};

TEST_P(PickerColourClicks, ReadTheHueCounterClockwiseFromRedAtTheRight)
{
    const HueClick c = GetParam();
    Picker p;
    // A new picker starts in whites mode, and setting a saturated colour is what moves it to
    // colours mode. The brightness of 0.8 should survive the click, since the wheel only chooses
    // hue and saturation.
    p.picker.setColour(WarmthColour::fromHsb(0.6f, 0.4f, 0.8f)); // colours mode
    // The switch to colours mode has itself reported a colour, which must not be mistaken for the
    // result of the click.
    p.delegate.picked.clear();
    p.click(c.point);
    ASSERT_FALSE(p.delegate.picked.isEmpty());
    // A click is two events and may report more than once, so the last report is the one that
    // counts.
    const WarmthColour picked = p.delegate.picked.last();
    EXPECT_NEAR(picked.hueComponent(), c.hue, 0.005f);
    EXPECT_NEAR(picked.saturationComponent(), c.saturation, 0.01f);
    EXPECT_NEAR(picked.brightnessComponent(), 0.8f, 1e-4f);
    EXPECT_EQ(picked.kelvin(), WarmthColour::DefaultKelvin);
}

// The centre is (100, 100). The point (131, 69) lies 31 right and 31 up, an eighth of a turn
// counter-clockwise from the right, so hue 0.125; its distance of 43.8 over 86.5 gives a
// saturation of about 0.507. The point (190, 100) is 90 out, past the radius, and reads as 1.
INSTANTIATE_TEST_SUITE_P(Table, PickerColourClicks,
                         testing::Values(HueClick{{187, 100}, 1.0f, 1.0f}, // red comes back as hue 1
                                         HueClick{{100, 13}, 0.25f, 1.0f}, HueClick{{13, 100}, 0.5f, 1.0f},
                                         HueClick{{100, 187}, 0.75f, 1.0f},
                                         HueClick{{100 + 43, 100}, 1.0f, 43.0f / 86.5f},
                                         HueClick{{131, 69}, 0.125f, std::hypot(31.0f, 31.0f) / 86.5f},
                                         HueClick{{100, 100}, 1.0f, 0.0f}, // the centre is white
                                         HueClick{{190, 100}, 1.0f, 1.0f})); // beyond the edge stops at it

struct HuePlace
{
    float hue;
    float angle;
};

// The opposite direction to the clicks: a colour is set from code, then the knob's place and the
// colour read from it are both checked.
class PickerSetColour : public testing::TestWithParam<HuePlace>
{
};

TEST_P(PickerSetColour, PutsTheKnobWhereTheColourReadsBack)
{
    const HuePlace c = GetParam();
    Picker p;
    p.picker.setColour(WarmthColour::fromHsb(c.hue, 0.7f, 0.5f));
    EXPECT_FALSE(p.picker.isPickingWhites());
    const auto [angle, distance] = p.knob();
    EXPECT_NEAR(angle, c.angle, 1e-3f);
    EXPECT_NEAR(distance, 0.7f, 1e-6f);
    const WarmthColour back = p.picker.getColor();
    // Red is set as hue 0 but reads back as 1, so whole turns are dropped before comparing.
    EXPECT_NEAR(std::fmod(back.hueComponent(), 1.0f), c.hue, 1e-5f);
    EXPECT_NEAR(back.saturationComponent(), 0.7f, 1e-6f);
    EXPECT_NEAR(back.brightnessComponent(), 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(p.wheel().brightness(), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Table, PickerSetColour,
                         testing::Values(HuePlace{0.0f, 90.0f}, HuePlace{0.25f, 0.0f}, HuePlace{0.5f, 270.0f},
                                         HuePlace{0.75f, 180.0f}, HuePlace{0.1f, 54.0f}));

// Whites mode ----------------------------------------------------------------------------

struct WhiteClick
{
    QPointF point;
    qint64 kelvin;
};

class PickerWhiteClicks : public testing::TestWithParam<WhiteClick>
{
};

TEST_P(PickerWhiteClicks, ReadTheTemperatureFromTheHorizontalPlaceOnly)
{
    const WhiteClick c = GetParam();
    Picker p;
    ASSERT_TRUE(p.picker.isPickingWhites());
    p.click(c.point);
    ASSERT_FALSE(p.delegate.picked.isEmpty());
    const WarmthColour picked = p.delegate.picked.last();
    EXPECT_EQ(picked.kelvin(), c.kelvin);
    // The picker's stored temperature has to follow the click too, not just the colour handed to
    // the delegate.
    EXPECT_EQ(p.picker.kelvin(), c.kelvin);
    EXPECT_TRUE(picked.isWhite());
    EXPECT_EQ(picked.saturationComponent(), 0.0f);
}

// The temperature is 5750 - 3250 * x, where x runs from -1 at the left edge to 1 at the right. At
// 60 pixels x is -40 / 86.5, giving 7252.9, and the fraction is dropped, hence 7252. The rows at
// heights 40 and 160 show that the vertical place has no effect.
INSTANTIATE_TEST_SUITE_P(Table, PickerWhiteClicks,
                         testing::Values(WhiteClick{{13.5, 100}, 9000}, WhiteClick{{100, 100}, 5750},
                                         WhiteClick{{186.5, 100}, 2500}, WhiteClick{{60, 40}, 7252},
                                         WhiteClick{{60, 160}, 7252}, WhiteClick{{100, 30}, 5750}));

class PickerWhitesRoundTrip : public testing::TestWithParam<qint64>
{
};

TEST_P(PickerWhitesRoundTrip, PlacesTheKnobOnTheDiameterWhereTheTemperatureReadsBack)
{
    const qint64 kelvin = GetParam();
    Picker p;
    p.picker.setColour(white(0.6f, kelvin));
    ASSERT_TRUE(p.picker.isPickingWhites());
    // y starts at 1, a value the check below rejects, so the test cannot pass if the call leaves
    // it unwritten.
    float x = 0, y = 1;
    p.wheel().getXOffsetAndYOffset(&x, &y);
    // The inverse of the click formula: 2500 K sits at 1, 5750 K at 0 and 9000 K at -1, all on the
    // horizontal diameter.
    EXPECT_NEAR(x, (5750.0f - static_cast<float>(kelvin)) / 3250.0f, 1e-6f);
    EXPECT_NEAR(y, 0.0f, 1e-6f);
    const WarmthColour back = p.picker.getColor();
    // Compared exactly. Because reading drops fractions, a place that is off by a rounding error
    // could come back one kelvin low; values such as 4567, which have no tidy place, guard against
    // that.
    EXPECT_EQ(back.kelvin(), kelvin);
    EXPECT_NEAR(back.brightnessComponent(), 0.6f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Table, PickerWhitesRoundTrip,
                         testing::Values(2500, 2700, 3000, 3500, 4000, 4567, 5000, 5750, 6500, 7777, 9000));

// The range is 2500 to 9000 K. Neither 2000 K nor a missing temperature is clamped or replaced by
// the default: the 4000 K set earlier stays, both as the stored value and at the knob.
TEST(PickerWhites, ATemperatureOutsideTheRangeKeepsTheFormerOne)
{
    Picker p;
    p.picker.setColour(white(1.0f, 4000));
    p.picker.setColour(white(1.0f, 2000));
    EXPECT_EQ(p.picker.kelvin(), 4000);
    EXPECT_EQ(p.picker.getColor().kelvin(), 4000);
    p.picker.setColour(white(1.0f, std::nullopt));
    EXPECT_EQ(p.picker.getColor().kelvin(), 4000);
}

TEST(PickerWhites, ASaturatedColourSwitchesToColoursModeAtItsHue)
{
    Picker p;
    ASSERT_TRUE(p.picker.whitesButton()->isChecked());
    WarmthColour colour = WarmthColour::fromHsb(0.25f, 0.5f, 0.9f);
    // The temperature is stored even though the colour is saturated and the knob shows its hue, so
    // it is still there for a later return to whites mode.
    colour.setKelvin(6000);
    p.picker.setColour(colour);
    EXPECT_FALSE(p.picker.isPickingWhites());
    EXPECT_TRUE(p.picker.coloursButton()->isChecked());
    EXPECT_FALSE(p.picker.whitesButton()->isChecked());
    const auto [angle, distance] = p.knob();
    EXPECT_NEAR(angle, 0.0f, 1e-3f);
    EXPECT_NEAR(distance, 0.5f, 1e-6f);
    EXPECT_EQ(p.picker.kelvin(), 6000);
}

// The buttons and the brightness slider ----------------------------------------------------

TEST(PickerControls, TheColoursButtonFromWhitesReportsAWhiteWithTheTemperatureJustRead)
{
    Picker p;
    p.click({60, 100}); // 7252 K
    // Drops the reports of the wheel click, so that the count below covers the button alone.
    p.delegate.picked.clear();
    QTest::mouseClick(p.picker.coloursButton(), Qt::LeftButton);
    EXPECT_FALSE(p.picker.isPickingWhites());
    ASSERT_EQ(p.delegate.picked.size(), 1);
    const WarmthColour reported = p.delegate.picked.first();
    EXPECT_EQ(reported.saturationComponent(), 0.0f);
    EXPECT_EQ(reported.kelvin(), 7252);
    // The centre is saturation 0, so entering colours mode this way keeps the colour white until
    // the wheel is used.
    EXPECT_EQ(p.knob().second, 0.0f); // the knob at the centre

    // Back to whites: the knob returns to the stored temperature.
    p.delegate.picked.clear();
    QTest::mouseClick(p.picker.whitesButton(), Qt::LeftButton);
    EXPECT_TRUE(p.picker.isPickingWhites());
    ASSERT_EQ(p.delegate.picked.size(), 1);
    EXPECT_EQ(p.delegate.picked.first().kelvin(), 7252);
}

TEST(PickerControls, TheBrightnessSliderReportsTheSamePlaceAtTheNewBrightnessAndDimsTheWheel)
{
    Picker p;
    p.picker.setColour(WarmthColour::fromHsb(0.5f, 0.8f, 1.0f));
    const auto before = p.knob();
    p.delegate.picked.clear();
    // The slider counts in steps, with BrightnessSteps standing for full brightness, so a quarter
    // of them must read as 0.25.
    p.picker.brightnessSlider()->setValue(ColourPickerView::BrightnessSteps / 4);
    ASSERT_EQ(p.delegate.picked.size(), 1);
    const WarmthColour reported = p.delegate.picked.first();
    EXPECT_NEAR(reported.hueComponent(), 0.5f, 1e-5f);
    EXPECT_NEAR(reported.saturationComponent(), 0.8f, 1e-6f);
    EXPECT_FLOAT_EQ(reported.brightnessComponent(), 0.25f);
    EXPECT_FLOAT_EQ(p.wheel().brightness(), 0.25f);
    // Exact equality: dimming must not move the knob at all, not even by rounding through a colour
    // and back.
    EXPECT_EQ(p.knob(), before);
}

// The first colour takes the picker out of whites mode, which is the single report; the second
// finds it already in colours mode and adds none, though both change the brightness.
TEST(PickerControls, SettingAColourReportsNothingFromTheSlider)
{
    Picker p;
    p.picker.setColour(WarmthColour::fromHsb(0.5f, 0.8f, 0.3f));
    p.picker.setColour(WarmthColour::fromHsb(0.2f, 0.8f, 0.6f));
    // Only the switch to colours mode reports; moving the slider from code does not.
    EXPECT_EQ(p.delegate.picked.size(), 1);
}

// The setter leaves buttons, knob and delegate alone, so the flag can disagree with the checked
// button. Code that wants a full change of mode has to go through a button or set a colour.
TEST(PickerControls, SetPickingWhitesOnlySetsTheFlag)
{
    Picker p;
    p.picker.setColour(WarmthColour::fromHsb(0.5f, 0.8f, 0.3f));
    const auto before = p.knob();
    p.delegate.picked.clear();
    p.picker.setPickingWhites(true);
    EXPECT_TRUE(p.picker.isPickingWhites());
    EXPECT_TRUE(p.picker.coloursButton()->isChecked());
    EXPECT_EQ(p.knob(), before);
    EXPECT_TRUE(p.delegate.picked.isEmpty());
}

// NaN fails every ordered comparison, so it can slip through range checks written as plain
// comparisons. The knob's place and the wheel's brightness must still come out finite.
TEST(PickerControls, ColoursThatAreNotNumbersLeaveTheKnobSomewhereReal)
{
    Picker p;
    p.picker.setColour(WarmthColour::fromHsb(std::nanf(""), std::nanf(""), std::nanf("")));
    const auto [angle, distance] = p.knob();
    EXPECT_TRUE(std::isfinite(angle) && std::isfinite(distance));
    EXPECT_TRUE(std::isfinite(p.wheel().brightness()));
    // Grabbing renders the wheel into a pixmap, which runs its painting code with the values left
    // by the bad colour.
    p.wheel().grab(); // and it draws
}

// Start-up ---------------------------------------------------------------------------------

TEST(PickerStartUp, StartsInWhitesModeAtTheDefaultTemperatureWithTheWheelConfigured)
{
    // Built directly, not through the Picker fixture, because the fixture sets a delegate and this
    // test checks that there is none at first.
    RBColourPicker picker;
    XQCircularSlider &wheel = *picker.mainSlider();
    EXPECT_TRUE(picker.isPickingWhites());
    EXPECT_TRUE(picker.whitesButton()->isChecked());
    EXPECT_FALSE(picker.coloursButton()->isChecked());
    EXPECT_EQ(picker.kelvin(), 3500);
    EXPECT_EQ(picker.delegate(), nullptr);
    EXPECT_EQ(wheel.angleUnits(), XQCircularSlider::DegreesClockwiseFromTop);
    EXPECT_TRUE(wheel.allowsCenterPoint());
    EXPECT_TRUE(wheel.allowsNonEdgePositions());
    EXPECT_EQ(wheel.appearance(), XQCircularSlider::AutomaticTint);
    EXPECT_EQ(wheel.target(), &picker);
    EXPECT_EQ(wheel.size(), QSize(200, 200));
    // The knob sits at the default temperature's place.
    EXPECT_EQ(picker.getColor().kelvin(), 3500);
}

// The delegate -----------------------------------------------------------------------------

class SilentPopover final : public QObject, public PopoverInterface
{
public:
    // Shows nothing and only notes which view it was opened for, so the wells can be tested
    // without a window appearing.
    void showRelativeToRectOfViewPreferredEdge(const QRectF &, QWidget *view, Qt::Edge) override { shownFor = view; }
    QWidget *shownFor = nullptr;
};

TEST(PickerDelegate, OnlyTheWellThatOpenedThePickerHearsOfItsChanges)
{
    RBColourPicker picker;
    SilentPopover popover;
    // Held by pointer so that it can be destroyed partway through the test. The picker and popover
    // are declared earlier and so outlive both wells that use them.
    auto first = std::make_unique<RBColorWell>();
    RBColorWell second;
    const WarmthColour firstColour = WarmthColour::fromHsb(0.1f, 0.9f, 1.0f);
    const WarmthColour secondColour = WarmthColour::fromHsb(0.6f, 0.5f, 0.7f);
    for (RBColorWell *well : {first.get(), &second}) {
        well->setColourPicker(&picker);
        well->setPopover(&popover);
    }
    first->setColor(firstColour);
    second.setColor(secondColour);

    first->showThePopover();
    EXPECT_EQ(popover.shownFor, first.get());
    EXPECT_EQ(picker.delegate(), first.get());
    // The picker was in whites mode and had to switch for this saturated colour, a step that
    // reports when a delegate is listening; the well's colour must still be exactly the one it was
    // given.
    EXPECT_EQ(first->color(), firstColour); // setting the picker up echoes nothing back
    clickWheel(picker, {13, 100});
    EXPECT_NEAR(first->color().hueComponent(), 0.5f, 0.005f);
    EXPECT_EQ(second.color(), secondColour);

    const WarmthColour firstPicked = first->color();
    second.showThePopover();
    EXPECT_EQ(picker.delegate(), &second);
    EXPECT_EQ(second.color(), secondColour);
    clickWheel(picker, {100, 187});
    EXPECT_NEAR(second.color().hueComponent(), 0.75f, 0.005f);
    EXPECT_EQ(first->color(), firstPicked);

    // A well that has gone is never reported to.
    second.showThePopover();
    // Opening the second well and then the first leaves the first as the delegate when it is
    // destroyed, with the second as the one before it.
    first->showThePopover();
    first.reset();
    EXPECT_EQ(picker.delegate(), nullptr);
    clickWheel(picker, {100, 13});
    // The click at the top would read as hue 0.25. The second well still holding 0.75 shows that
    // the picker does not fall back to its earlier delegate.
    EXPECT_NEAR(second.color().hueComponent(), 0.75f, 0.005f);
}

} // namespace
