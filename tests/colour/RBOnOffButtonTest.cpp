// The on/off button drawn into images: the fill rules for on and off, pressed and not,
// light and dark, sampled inside the oval away from the images, and the power image
// chosen by the state.
#include "DrawnControlsSupport.h"

#include "colour/RBOnOffButton.h"

#include <gtest/gtest.h>

namespace {

struct FillCase
{
    const char *name;
    bool on;
    bool pressed;
    bool dark;
    OnOffTint tint;
    QColor expected;
};

class OnOffFill : public ::testing::TestWithParam<FillCase>
{
};

QImage drawButton(bool on, bool pressed, bool dark, OnOffTint tint)
{
    RBOnOffButton button;
    button.resize(50, 50); // the oval is (10, 10, 30, 30)
    button.setPalette(drawn::palette(dark));
    button.setChecked(on);
    button.setDown(pressed);
    button.setColourWell([tint] { return tint; });
    QImage image = drawn::canvas(50, 50);
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST_P(OnOffFill, FillsTheOvalByStateAndAppearance)
{
    const FillCase &c = GetParam();
    const QImage image = drawButton(c.on, c.pressed, c.dark, c.tint);
    const QColor inside = image.pixelColor(13, 25);
    EXPECT_TRUE(drawn::near(inside, c.expected, 3)) << qPrintable(drawn::describe(inside));
    EXPECT_EQ(image.pixelColor(5, 25).alpha(), 0) << "outside the oval";
}

const OnOffTint kRed{0.0f, 1.0f, 1.0f};
const OnOffTint kBlack{0.5f, 1.0f, 0.0f};

INSTANTIATE_TEST_SUITE_P(
    States, OnOffFill,
    ::testing::Values(
        // On: hue kept, saturation a third, brightness 1 (0.6 pressed), alpha the brightness.
        FillCase{"onLight", true, false, false, kRed, QColor(255, 171, 171)},
        FillCase{"onPressed", true, true, false, kRed, QColor(153, 103, 103)},
        FillCase{"onHalfBright", true, false, false, OnOffTint{0.0f, 0.0f, 0.5f}, QColor(255, 255, 255, 128)},
        FillCase{"onBlackLight", true, false, false, kBlack, QColor(0, 0, 0, 0)},
        // Dark: an opaque 0.66 grey base under the tint.
        FillCase{"onBlackDark", true, false, true, kBlack, QColor(168, 168, 168)},
        FillCase{"onHalfBrightDark", true, false, true, OnOffTint{0.0f, 0.0f, 0.5f}, QColor(212, 212, 212)},
        // Off: grey 0.6 whatever the tint; dark takes the palette's shadow unless pressed.
        FillCase{"offLight", false, false, false, kRed, QColor(153, 153, 153)},
        FillCase{"offLightPressed", false, true, false, kRed, QColor(153, 153, 153)},
        FillCase{"offDark", false, false, true, kRed, QColor(12, 12, 12)},
        FillCase{"offDarkPressed", false, true, true, kRed, QColor(153, 153, 153)}),
    [](const ::testing::TestParamInfo<FillCase> &caseInfo) { return std::string(caseInfo.param.name); });

TEST(OnOffButton, DrawsThePowerImageOfItsState)
{
    // A point on the power glyph's upright stroke.
    const QPoint stroke(25, 21);
    const QColor onGlyph = drawButton(true, false, false, kRed).pixelColor(stroke);
    const QColor offGlyph = drawButton(false, false, false, kRed).pixelColor(stroke);
    EXPECT_LT(onGlyph.lightness(), 90) << qPrintable(drawn::describe(onGlyph));
    EXPECT_GT(offGlyph.lightness(), 230) << qPrintable(drawn::describe(offGlyph));
}

TEST(OnOffButton, WithoutAWellAnOnButtonHasAClearFill)
{
    RBOnOffButton button;
    button.resize(50, 50);
    button.setChecked(true);
    QImage image = drawn::canvas(50, 50);
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image.pixelColor(13, 25).alpha(), 0);
}

TEST(OnOffButton, ADisabledButtonIsDrawnFaded)
{
    RBOnOffButton button;
    button.resize(50, 50);
    button.setChecked(true);
    button.setColourWell([] { return kRed; });
    button.setEnabled(false);
    QImage image = drawn::canvas(50, 50);
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor inside = image.pixelColor(13, 25);
    EXPECT_LT(inside.alpha(), 128) << qPrintable(drawn::describe(inside));
}

TEST(OnOffButton, AnOutOfRangeTintIsClamped)
{
    const QImage image = drawButton(true, false, false, OnOffTint{NAN, 4.0f, 9.0f});
    EXPECT_TRUE(drawn::near(image.pixelColor(13, 25), QColor(255, 171, 171), 3))
        << qPrintable(drawn::describe(image.pixelColor(13, 25)));
}

} // namespace
