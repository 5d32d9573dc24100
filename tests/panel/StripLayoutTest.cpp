// The layout arithmetic: strip origins per layout, the area the strips need, the
// window's content size with its limits and stored sizes, and the pop-over anchor.
#include "panel/StripLayout.h"

#include <gtest/gtest.h>

#include <QList>

#include <optional>

namespace {

// Gives the upper limits: 1440 for the width in Classic, 900 for the height in Horizontal and
// Thin.
const QSizeF kScreen(1440, 900);
// The Box cases expect this size back unchanged. It equals no size expected in the other layouts,
// so a mix-up would show.
const QSizeF kCurrentContent(635, 700);

struct PassCase
{
    // Becomes part of the test's name, so it must be unique in the suite and made of letters and
    // digits.
    const char *name;
    LayoutTheme theme;
    QSizeF strip;
    int count;
    // Only Box wraps at this width: Classic's 20 strips run on to 2400 in a content 800 wide.
    float contentWidth;
    // Classic takes only the stored width and Horizontal only the stored height; Box takes
    // neither. The cases store both numbers to show that the other one is ignored.
    std::optional<float> storedWidth;
    std::optional<float> storedHeight;
    // May be shorter than `count`; an empty list leaves the origins unchecked and tests the sizes
    // alone.
    QList<QPointF> origins; // the first origins of the pass
    QSizeF viewSize;
    QSizeF windowSize;
    QSizeF minimum;
    QSizeF maximum;
    QRectF anchor; // in a container 700 wide
};

class LayoutPass : public ::testing::TestWithParam<PassCase>
{
};

// The layout is stateful: each nextPointFor call places one strip and advances the pass, and the
// sizes asked for afterwards describe the strips placed since reset().
TEST_P(LayoutPass, PlacesStripsAndSizesTheWindow)
{
    const PassCase &c = GetParam();
    StripLayout layout(c.theme);
    // A pass before this one must leave nothing behind.
    for (int index = 0; index < 7; ++index)
        layout.nextPointFor(QSizeF(33, 44), 300);
    // Seven strips of another size are in the layout by now. placed() must still come out as
    // c.count, and the sizes must not include them.
    layout.reset();

    QList<QPointF> origins;
    for (int index = 0; index < c.count; ++index)
        origins.append(layout.nextPointFor(c.strip, c.contentWidth));
    // Keeps the loop below from reading past the end if a case lists more origins than strips.
    ASSERT_GE(origins.size(), c.origins.size());
    for (qsizetype index = 0; index < c.origins.size(); ++index)
        EXPECT_EQ(origins.at(index), c.origins.at(index)) << "strip " << index;
    EXPECT_EQ(layout.placed(), c.count);

    EXPECT_EQ(layout.viewSize(), c.viewSize);
    EXPECT_EQ(layout.windowSize(kScreen, kCurrentContent, c.storedWidth, c.storedHeight), c.windowSize);
    EXPECT_EQ(layout.minWindowSize(), c.minimum);
    EXPECT_EQ(layout.maxWindowSize(kScreen), c.maximum);
    // Classic's anchor is a bar 50 high over the whole width; in the others it is 50 wide at the
    // right edge, from 700 - 50 = 650, and as high as the strips' area.
    EXPECT_EQ(layout.popoverAnchor(700), c.anchor);
}

using L = LayoutTheme;
const std::nullopt_t none = std::nullopt;

// Classic: 4 * 120 = 480 is raised to 600, 6 * 120 = 720 stays, 20 * 120 = 2400 drops to 1440, yet
// a stored 2000 is kept beyond that maximum. Thin: 20 * 60 = 1200 drops to 900 for the window,
// while the strips' area and the anchor stay 1200 high. Box: five strips of 100 fill 500 exactly
// and the sixth starts a row at y = 80; a content only 80 wide still gets one strip per row.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutPass,
    ::testing::Values(
        PassCase{"classicFourStrips", L::Classic, {120, 400}, 4, 800, none, none,
                 {{0, 0}, {120, 0}, {240, 0}, {360, 0}}, {480, 400}, {600, 400}, {600, 400}, {1440, 400},
                 {0, 0, 700, 50}},
        PassCase{"classicAsWideAsItsStrips", L::Classic, {120, 400}, 6, 800, none, none, {}, {720, 400},
                 {720, 400}, {600, 400}, {1440, 400}, {0, 0, 700, 50}},
        PassCase{"classicRaisedToMinimum", L::Classic, {120, 400}, 2, 800, none, none, {}, {240, 400},
                 {600, 400}, {600, 400}, {1440, 400}, {0, 0, 700, 50}},
        PassCase{"classicLoweredToScreen", L::Classic, {120, 400}, 20, 800, none, none, {}, {2400, 400},
                 {1440, 400}, {600, 400}, {1440, 400}, {0, 0, 700, 50}},
        PassCase{"classicStoredWidthAsStored", L::Classic, {120, 400}, 4, 800, 2000.0f, 333.0f, {}, {480, 400},
                 {2000, 400}, {600, 400}, {1440, 400}, {0, 0, 700, 50}},
        PassCase{"classicNoStrips", L::Classic, {120, 400}, 0, 800, none, none, {}, {0, 0}, {600, 0}, {600, 0},
                 {1440, 0}, {0, 0, 700, 50}},
        PassCase{"horizontalThreeStrips", L::Horizontal, {500, 60}, 3, 800, none, none,
                 {{0, 0}, {0, 60}, {0, 120}}, {500, 180}, {500, 300}, {500, 300}, {500, 900},
                 {650, 0, 50, 180}},
        PassCase{"horizontalStoredHeight", L::Horizontal, {500, 60}, 3, 800, 700.0f, 900.0f, {}, {500, 180},
                 {500, 900}, {500, 300}, {500, 900}, {650, 0, 50, 180}},
        PassCase{"thinLoweredToScreen", L::Thin, {400, 60}, 20, 800, none, none, {{0, 0}, {0, 60}}, {400, 1200},
                 {400, 900}, {400, 300}, {400, 900}, {650, 0, 50, 1200}},
        PassCase{"thinNoStrips", L::Thin, {400, 60}, 0, 800, none, none, {}, {0, 0}, {0, 300}, {0, 300},
                 {0, 900}, {650, 0, 50, 0}},
        // Nothing is kept beside the strips: a content 500 wide holds five strips 100 wide.
        PassCase{"boxSixStripsWrap", L::Box, {100, 80}, 6, 500, none, none,
                 {{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}, {0, 80}}, {500, 160}, kCurrentContent,
                 {300, 300}, {5000, 5000}, {650, 0, 50, 160}},
        PassCase{"boxOneFullRow", L::Box, {100, 80}, 5, 500, none, none, {}, {500, 80}, kCurrentContent,
                 {300, 300}, {5000, 5000}, {650, 0, 50, 80}},
        PassCase{"boxPartRow", L::Box, {100, 80}, 2, 500, 10.0f, 10.0f, {}, {200, 80}, kCurrentContent,
                 {300, 300}, {5000, 5000}, {650, 0, 50, 80}},
        PassCase{"boxNarrowerThanAStrip", L::Box, {100, 80}, 3, 80, none, none, {{0, 0}, {0, 80}, {0, 160}},
                 {100, 240}, kCurrentContent, {300, 300}, {5000, 5000}, {650, 0, 50, 240}},
        PassCase{"boxNoStrips", L::Box, {100, 80}, 0, 500, none, none, {}, {0, 0}, kCurrentContent, {300, 300},
                 {5000, 5000}, {650, 0, 50, 0}}),
    [](const ::testing::TestParamInfo<PassCase> &caseInfo) { return std::string(caseInfo.param.name); });

// A new layout needs a row here, and the upper bound tested at the end then has to move.
TEST(LayoutTheme, FlagsTemplatesAndKeysPerLayout)
{
    const struct
    {
        LayoutTheme theme;
        bool flipped;
        bool horizontalScroller;
        const char16_t *templateName;
        const char16_t *stateKey;
    } cases[] = {
        {L::Classic, false, true, u"SingleControl", u"classicWindowState"},
        {L::Horizontal, true, false, u"HorizontalControl", u"horizontalWindowState"},
        {L::Box, true, false, u"SquareControl", u"boxWindowState"},
        {L::Thin, true, false, u"thinControl", u"thinWindowState"},
    };
    for (const auto &c : cases) {
        const StripLayout layout(c.theme);
        EXPECT_EQ(layout.containerFlipped(), c.flipped);
        EXPECT_EQ(layout.scrollsHorizontally(), c.horizontalScroller);
        // Each layout scrolls in exactly one direction, so one flag in the table settles both.
        EXPECT_EQ(layout.scrollsVertically(), !c.horizontalScroller);
        EXPECT_EQ(stripTemplateName(c.theme), QString::fromUtf16(c.templateName));
        EXPECT_EQ(windowStateKey(c.theme), QString::fromUtf16(c.stateKey));
        EXPECT_EQ(layoutThemeFromInteger(static_cast<int>(c.theme)), c.theme);
    }
    // The numbers just outside the four layouts give no layout at all, not the nearest one.
    EXPECT_EQ(layoutThemeFromInteger(-1), std::nullopt);
    EXPECT_EQ(layoutThemeFromInteger(4), std::nullopt);
}

} // namespace
