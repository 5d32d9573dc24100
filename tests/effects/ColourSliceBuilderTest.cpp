/*
 * Checks how positioned colour nodes become a row of colour slices covering one cycle. The tests
 * pass nodes, ramp width, blend mode and looping choice through a helper that sets up a fresh
 * builder, then read single slices back. Many rows have 10 slices, so a node at 0.5 sits on slice
 * 5 and the expected values can be worked out by hand. In a looping row the last node ramps over
 * the row's end into the first; in a row played once the slices before the first node need a
 * filler colour. The last test feeds in positions, widths and indices that lie outside the row.
 */
#include "effects/ColourSliceBuilder.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;
using Space = WarmthColour::Space;

namespace {

constexpr float Tolerance = 1e-5f;

WarmthColour withKelvin(WarmthColour colour, std::optional<qint64> kelvin)
{
    colour.setKelvin(kelvin);
    return colour;
}

// Red carries a temperature and Blue has none, so blends of the pair also cover the case where one
// side's temperature is missing.
const WarmthColour Red = withKelvin(WarmthColour::fromRgb(1, 0, 0), 2500);
const WarmthColour Blue = WarmthColour::fromRgb(0, 0, 1);

ColourSlices build(int count, const EffectNodes &nodes, float tw, const QString &mode, bool loops = true,
                   std::optional<WarmthColour> initial = std::nullopt)
{
    ColourSliceBuilder builder;
    builder.setLoops(loops);
    builder.setInitialColor(initial);
    const std::optional<ColourSlices> slices =
        builder.slicesArrayofSizeFromNodesTransitionWidthMode(count, nodes, tw, mode);
    // EXPECT is used because gtest's ASSERT macros need a function returning void. After a refusal
    // the failure is recorded and an empty row goes back, which the size assertions in the tests
    // catch before indexing.
    EXPECT_TRUE(slices.has_value());
    EXPECT_EQ(builder.transitionmode(), mode);
    return slices.value_or(ColourSlices());
}

// The share of blue in a slice between pure red and pure blue, read in its own space.
float blueShare(const WarmthColour &slice)
{
    // In CMYK pure red has cyan 0 and pure blue has cyan 1, so cyan rises with the blue share just
    // as the blue component does in RGB.
    if (slice.isCmyk())
        return slice.cyanComponent();
    return slice.blueComponent();
}

// The filler of a row played once without a starting colour: alpha exactly 0 over a grey of 0.8.
bool isTransparentGrey(const WarmthColour &slice)
{
    return slice.alphaComponent() == 0.0f && std::abs(slice.redComponent() - 0.8f) < Tolerance;
}

} // namespace

// Position 0.5 of 10 slices is slice 5. Looping, the one node colours all ten; played once, it
// colours 5 to 9 and leaves 0 to 4 to the starting colour or the transparent grey.
TEST(ColourSlices, SingleNodeHoldsItsColour)
{
    const EffectNodes nodes{{0.5, Red}};
    const WarmthColour start = WarmthColour::fromWhite(0.3f);
    const struct
    {
        const char *what;
        bool loops;
        std::optional<WarmthColour> initial;
    } cases[] = {{"looping", true, std::nullopt}, {"once, no starting colour", false, std::nullopt},
                 {"once, with a starting colour", false, start}};
    for (const auto &c : cases) {
        const ColourSlices slices = build(10, nodes, 1.0f, u"RGB"_s, c.loops, c.initial);
        ASSERT_EQ(slices.size(), 10) << c.what;
        for (int i = 0; i < 10; ++i) {
            const WarmthColour &slice = slices[i];
            if (c.loops || i >= 5) {
                // The node's own space and temperature survive, which shows that the colour was
                // taken over whole: an RGB blend would come out as DeviceRGB, as the two-node test
                // expects.
                EXPECT_EQ(slice.space(), Space::CalibratedRGB) << c.what << i;
                EXPECT_EQ(slice.redComponent(), 1.0f) << c.what << i;
                EXPECT_EQ(slice.kelvin(), 2500) << c.what << i;
            } else if (c.initial) {
                EXPECT_EQ(slice.redComponent(), 0.3f) << c.what << i;
                EXPECT_EQ(slice.alphaComponent(), 1.0f) << c.what << i;
            } else {
                EXPECT_TRUE(isTransparentGrey(slice)) << c.what << i;
                EXPECT_FALSE(slice.kelvin().has_value()) << c.what << i;
            }
        }
    }
}

// With nodes on slices 0 and 5 every ramp is five steps long. Slice 3 is three steps towards blue,
// 3/5 = 0.6; slice 7 is two steps back towards red, 1 - 2/5 = 0.6.
TEST(ColourSlices, TwoNodesRampBothWaysInEveryBlendSpace)
{
    // Nodes at 0.0 and 0.5 of 10 slices with full-width transitions: slices 1..4 lead
    // from red into blue, 6..9 from blue back into red.
    const float expected[] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 0.8f, 0.6f, 0.4f, 0.2f};
    for (const QString &mode : {u"RGB"_s, u"CMYK"_s}) {
        const ColourSlices slices = build(10, {{0.0, Red}, {0.5, Blue}}, 1.0f, mode);
        ASSERT_EQ(slices.size(), 10);
        for (int i = 0; i < 10; ++i)
            EXPECT_NEAR(blueShare(slices[i]), expected[i], Tolerance) << mode.toStdString() << " slice " << i;
        EXPECT_EQ(slices[3].space(), mode == u"RGB"_s ? Space::DeviceRGB : Space::DeviceCMYK);
        EXPECT_EQ(slices[3].kelvin().has_value(), mode == u"RGB"_s); // CMYK blends carry none
    }
}

// Hue runs from 0.9 down to 0.1 through the middle of the range, not the short way round past 1.0.
// The nodes sit on slices 0 and 10 of 20, so slice 5 is halfway: 0.9 - 0.8 * 5/10 = 0.5.
TEST(ColourSlices, HsbRampsBlendHueAsAPlainNumber)
{
    const EffectNodes nodes{{0.0, WarmthColour::fromHsb(0.9f, 1, 1)}, {0.5, WarmthColour::fromHsb(0.1f, 1, 1)}};
    const ColourSlices slices = build(20, nodes, 1.0f, u"HSB"_s);
    EXPECT_NEAR(slices[5].hueComponent(), 0.5f, Tolerance);
    for (int i = 1; i < 10; ++i)
        EXPECT_LT(slices[i].hueComponent(), slices[i - 1].hueComponent()) << i;
}

// Each pattern has one letter per slice. In "RB********" the nodes are neighbours, so only the way
// back from slice 1 over the row's end has room for a ramp. In "RRRR*BBBB*" the half-width ramp
// leaves slice 3 pure red and blends slice 4 alone before blue starts on 5.
TEST(ColourSlices, NarrowOrCloseNodesMakeHardSteps)
{
    const struct
    {
        const char *what;
        EffectNodes nodes;
        float tw;
        bool loops;
        const char *pattern; // R red, B blue, - transparent grey, * blended
    } cases[] = {
        {"transition width below 0.01", {{0.0, Red}, {0.5, Blue}}, 0.009f, true, "RRRRRBBBBB"},
        {"indices one apart: no ramp between them", {{0.0, Red}, {0.1, Blue}}, 1.0f, true, "RB********"},
        {"two nodes on one slice take over one after the other", {{0.30, Red}, {0.31, Blue}}, 0.0f, false,
         "---RBBBBBB"},
        {"half-width ramps fill the half next to the later node", {{0.0, Red}, {0.5, Blue}}, 0.5f, true,
         "RRRR*BBBB*"},
    };
    for (const auto &c : cases) {
        const ColourSlices slices = build(10, c.nodes, c.tw, u"RGB"_s, c.loops);
        ASSERT_EQ(slices.size(), 10);
        for (int i = 0; i < 10; ++i) {
            const WarmthColour &slice = slices[i];
            switch (c.pattern[i]) {
            case 'R': EXPECT_EQ(blueShare(slice), 0.0f) << c.what << " slice " << i; break;
            case 'B': EXPECT_EQ(blueShare(slice), 1.0f) << c.what << " slice " << i; break;
            case '-': EXPECT_TRUE(isTransparentGrey(slice)) << c.what << " slice " << i; break;
            default:
                EXPECT_GT(blueShare(slice), 0.0f) << c.what << " slice " << i;
                EXPECT_LT(blueShare(slice), 1.0f) << c.what << " slice " << i;
            }
        }
    }
}

// Both nodes are white, so only the temperature changes. It climbs from 0 to 3500 over five steps,
// 700 a slice; the margin of 1 allows for rounding to whole kelvin.
TEST(ColourSlices, KelvinBlendsBetweenItsNodes)
{
    const EffectNodes nodes{{0.0, WarmthColour::fromRgb(1, 1, 1)}, {0.5, withKelvin(WarmthColour::fromRgb(1, 1, 1), 3500)}};
    for (const QString &mode : {u"RGB"_s, u"HSB"_s}) {
        const ColourSlices slices = build(10, nodes, 1.0f, mode);
        // Blends always carry a temperature, 0 for none.
        EXPECT_EQ(slices[0].kelvin(), 0);
        EXPECT_EQ(slices[5].kelvin(), 3500);
        for (int i = 1; i < 5; ++i) {
            ASSERT_TRUE(slices[i].kelvin().has_value());
            EXPECT_NEAR(static_cast<double>(*slices[i].kelvin()), 700.0 * i, 1.0) << mode.toStdString() << i;
        }
    }
}

// The builder accepts a mode it can't blend in and still reports it back, as the helper checks. No
// slice is mixed; each node's colour just starts one slice late.
TEST(ColourSlices, AnUnknownModeKeepsTheEarlierColourThroughTheNodesSlice)
{
    const ColourSlices slices = build(10, {{0.0, Red}, {0.5, Blue}}, 0.5f, u"LAB"_s);
    EXPECT_EQ(blueShare(slices[4]), 0.0f);
    EXPECT_EQ(blueShare(slices[5]), 0.0f); // blue's own slice still red
    EXPECT_EQ(blueShare(slices[6]), 1.0f);
    EXPECT_EQ(blueShare(slices[0]), 1.0f); // red's own slice still blue
    EXPECT_EQ(blueShare(slices[1]), 0.0f);
}

TEST(ColourSlices, RefusesWhatWouldWriteOutsideTheRow)
{
    ColourSliceBuilder builder;
    // No nodes gives no row at all, which callers can tell apart from an empty row.
    EXPECT_FALSE(builder.slicesArrayofSizeFromNodesTransitionWidthMode(10, {}, 1.0f, u"RGB"_s).has_value());

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ColourSlices fullWidth = build(10, {{0.0, Red}, {0.5, Blue}}, 1.0f, u"RGB"_s);
    // Widths above 1 are taken as 1, not as ramps reaching before the row's start.
    EXPECT_EQ(build(10, {{0.0, Red}, {0.5, Blue}}, 7.5f, u"RGB"_s), fullWidth);
    EXPECT_EQ(build(10, {{0.0, Red}, {0.5, Blue}}, nan, u"RGB"_s).size(), 10);
    // Positions outside [0, 1) are left out; one that rounds up to 1.0 in single
    // precision stays within the row.
    const EffectNodes hostile{{-0.5, Blue}, {0.0, Red}, {0.5, Blue}, {1.0, Red}, {nan, Red},
                              {std::numeric_limits<double>::infinity(), Red}};
    EXPECT_EQ(build(10, hostile, 1.0f, u"RGB"_s), fullWidth);
    // As a float this position is exactly 1.0, which times 10 would give index 10, one past the
    // end. It has to land on slice 9.
    const ColourSlices nearOne = build(10, {{0.0, Red}, {0.99999999, Blue}}, 1.0f, u"RGB"_s);
    EXPECT_EQ(blueShare(nearOne[9]), 1.0f);
    // With its only node left out, the list counts as having none and is refused.
    EXPECT_FALSE(builder.slicesArrayofSizeFromNodesTransitionWidthMode(10, {{1.5, Red}}, 1.0f, u"RGB"_s));

    ColourSlices row = fullWidth;
    // Both ends lie outside the 10 slices, and the row must come back unchanged.
    builder.makeTransitionInArrayFromindexBackToIndexTransitionWidth(row, 12, -3, 1.0f);
    EXPECT_EQ(row, fullWidth);
    EXPECT_EQ(ColourSliceBuilder::indexInArrayWithCountForPosition(10, 0.35), 3);
    EXPECT_EQ(ColourSliceBuilder::indexInArrayWithCountForPosition(10, 0.999999999), 9);
    // No integer type holds 1e30, so the position has to be limited before it is converted to an
    // index.
    EXPECT_EQ(ColourSliceBuilder::indexInArrayWithCountForPosition(10, 1e30), 9);
    EXPECT_EQ(ColourSliceBuilder::indexInArrayWithCountForPosition(10, -1e30), 0);

    // Temperatures from stored records are unchecked; blending the largest stays whole.
    const qint64 huge = std::numeric_limits<qint64>::max();
    // The largest qint64 rounds up to 2^63 in floating point, which no longer fits when converted
    // back. A wrapped result would be negative and a lost one would read as 0, so both fail the
    // check.
    const ColourSlices hot = build(10, {{0.0, withKelvin(Red, huge)}, {0.5, withKelvin(Blue, huge)}}, 1.0f, u"RGB"_s);
    for (const WarmthColour &slice : hot)
        EXPECT_GT(slice.kelvin().value_or(0), 0);
}
