// The gradient bars of the three slider cells, drawn into images and checked at their
// ends, and the bar as a real slider draws it under the style's handle.
#include "DrawnControlsSupport.h"

#include "colour/SliderCellByName.h"
#include "colour/brightnessSliderCell.h"
#include "colour/warmthSliderCell.h"
#include "colour/whitenessSliderCell.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPointer>
#include <QSlider>

#include <functional>
#include <memory>

namespace {

// The three cells under test. The cases refer to a cell by this value, and makeCell turns it into
// a new object.
enum class Cell { Whiteness, Brightness, Warmth };

// Makes a new cell for one case and returns a bare pointer, which the caller hands on to
// SliderCell::install.
SliderCell *makeCell(Cell kind)
{
    switch (kind) {
    case Cell::Whiteness: {
        auto *cell = new whitenessSliderCell;
        // Hue 0.5 is cyan, hence rgba(0, 255, 255, ...) as the minimum end in the whiteness cases.
        cell->setSaturatedHueComponent(0.5f);
        return cell;
    }
    case Cell::Brightness:
        return new brightnessSliderCell;
    case Cell::Warmth:
        return new warmthSliderCell;
    }
    // Reached only for a value outside the enumeration, since the switch returns for each named
    // one.
    return nullptr;
}

// Takes alpha as a fraction and rounds it to 8 bits: 0.75 * 255 = 191.25 gives 191.
QColor rgba(int r, int g, int b, float alpha)
{
    return QColor(r, g, b, qRound(alpha * 255));
}

// One drawing of a bar. The two end colours belong to the slider's minimum and maximum, not to
// left and right or top and bottom, so an inverted case expects the same colours as the plain one.
struct BarCase
{
    const char *name;
    Cell cell;
    bool vertical;
    bool inverted;
    bool rightToLeft;
    bool dark;
    QColor minimumEnd;
    QColor maximumEnd;
};

class GradientBar : public ::testing::TestWithParam<BarCase>
{
};

// A horizontal bar is drawn in (10, 20, 80, 30), a vertical one in (20, 10, 30, 80):
// both must shrink to 4 points across, keep their origin, and run from the minimum
// end's colour to the maximum end's.
TEST_P(GradientBar, RunsFromTheMinimumEndInAFourPointBar)
{
    const BarCase &c = GetParam();
    // The slider keeps its default orientation in each case. The case's vertical flag reaches the
    // cell only through the shape of the rectangle passed to the drawing call.
    QSlider slider;
    slider.setPalette(drawn::palette(c.dark));
    slider.setInvertedAppearance(c.inverted);
    slider.setLayoutDirection(c.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    SliderCell *cell = makeCell(c.cell);
    SliderCell::install(&slider, cell);

    QImage image = drawn::canvas(100, 100);
    {
        // The painter lives in its own block so that it has finished with the image before pixels
        // are read.
        QPainter painter(&image);
        cell->drawBarInsideFlipped(painter, c.vertical ? QRectF(20, 10, 30, 80) : QRectF(10, 20, 80, 30), true);
    }

    // Samples 2.5 points in from each end, on the bar's middle line.
    const QPoint low = c.vertical ? QPoint(22, 12) : QPoint(12, 22);
    // The bar spans 10 to 90 lengthwise, so the centre of pixel 87 lies at 87.5, which is 2.5
    // short of the end.
    const QPoint high = c.vertical ? QPoint(22, 87) : QPoint(87, 22);
    // A vertical slider has its minimum at the bottom, the high coordinate, unless inverted. A
    // horizontal one has it at the left unless exactly one of the two flags is set, as inversion
    // and right-to-left cancel out. Inverted alone gives true == false, so the minimum is sampled
    // at (87, 22).
    const bool minimumAtLow = c.vertical ? c.inverted : (c.inverted == c.rightToLeft);
    const QColor atMinimum = image.pixelColor(minimumAtLow ? low : high);
    const QColor atMaximum = image.pixelColor(minimumAtLow ? high : low);
    // The tolerance covers the distance from the true end: over 80 points, a straight blend from 0
    // to 255 has already moved by about 8 at 2.5 points in.
    EXPECT_TRUE(drawn::near(atMinimum, c.minimumEnd, 12)) << qPrintable(drawn::describe(atMinimum));
    EXPECT_TRUE(drawn::near(atMaximum, c.maximumEnd, 12)) << qPrintable(drawn::describe(atMaximum));

    // Across the bar: 4 points from the origin, nothing beyond.
    const QPoint inside = c.vertical ? QPoint(23, 50) : QPoint(50, 23);
    // The bar covers 20 to 24 across, so pixel 23 is its last and pixel 24 the first beyond it,
    // although the rectangle reaches to 50.
    const QPoint beyond = c.vertical ? QPoint(24, 50) : QPoint(50, 24);
    const QPoint before = c.vertical ? QPoint(19, 50) : QPoint(50, 19);
    EXPECT_GT(image.pixelColor(inside).alpha(), 0);
    EXPECT_EQ(image.pixelColor(beyond).alpha(), 0);
    EXPECT_EQ(image.pixelColor(before).alpha(), 0);
}

// Light bars are opaque and dark ones have alpha 0.75. The brightness bar starts from full
// transparency in both.
const QColor kWhite = rgba(255, 255, 255, 1.0f);
const QColor kDarkWhite = rgba(255, 255, 255, 0.75f);
const QColor kClear(0, 0, 0, 0);

// The generator at the end turns each case's name into part of the test's name, so names must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cells, GradientBar,
    ::testing::Values(
        BarCase{"whitenessHorizontal", Cell::Whiteness, false, false, false, false, rgba(0, 255, 255, 1), kWhite},
        BarCase{"whitenessVertical", Cell::Whiteness, true, false, false, false, rgba(0, 255, 255, 1), kWhite},
        BarCase{"whitenessDark", Cell::Whiteness, false, false, false, true, rgba(0, 255, 255, 0.75f), kDarkWhite},
        BarCase{"whitenessInverted", Cell::Whiteness, false, true, false, false, rgba(0, 255, 255, 1), kWhite},
        BarCase{"whitenessVerticalInverted", Cell::Whiteness, true, true, false, false, rgba(0, 255, 255, 1),
                kWhite},
        BarCase{"whitenessRightToLeft", Cell::Whiteness, false, false, true, false, rgba(0, 255, 255, 1), kWhite},
        BarCase{"brightnessHorizontal", Cell::Brightness, false, false, false, false, kClear, kWhite},
        BarCase{"brightnessDark", Cell::Brightness, true, false, false, true, kClear, kDarkWhite},
        BarCase{"warmthHorizontal", Cell::Warmth, false, false, false, false, rgba(183, 235, 254, 1),
                rgba(254, 206, 144, 1)},
        BarCase{"warmthVerticalDark", Cell::Warmth, true, false, false, true, rgba(183, 235, 254, 0.75f),
                rgba(254, 206, 144, 0.75f)}),
    [](const ::testing::TestParamInfo<BarCase> &caseInfo) { return std::string(caseInfo.param.name); });

TEST(GradientBar, WarmthPassesThroughWhiteHalfway)
{
    // This cell is never installed on a slider, so drawing has to work without a control view.
    warmthSliderCell cell;
    QImage image = drawn::canvas(100, 40);
    {
        QPainter painter(&image);
        cell.drawBarInsideFlipped(painter, QRectF(0, 10, 100, 20), false);
    }
    EXPECT_TRUE(drawn::near(image.pixelColor(50, 12), kWhite, 6)) << qPrintable(drawn::describe(image.pixelColor(50, 12)));
}

TEST(GradientBar, SaturatedHueIsKeptWithinTheUnitInterval)
{
    whitenessSliderCell cell;
    // NaN compares false with both bounds, so a plain clamp would let it through; it must become
    // 0. The kept values are compared exactly.
    for (const auto &[given, kept] : {std::pair{0.25f, 0.25f}, {-3.0f, 0.0f}, {7.0f, 1.0f}, {NAN, 0.0f}}) {
        cell.setSaturatedHueComponent(given);
        EXPECT_EQ(cell.saturatedHueComponent(), kept) << given;
    }
}

// Counts the pixels along one line of the image that match a colour.
int countMatching(const QImage &image, QPoint from, QPoint step, int length,
                  const std::function<bool(const QColor &)> &matches)
{
    // The caller must keep from + step * (length - 1) inside the image. The calls below walk 30
    // pixels across a side that is 30 pixels long.
    int count = 0;
    for (int index = 0; index < length; ++index)
        count += matches(image.pixelColor(from + step * index)) ? 1 : 0;
    return count;
}

// The limits leave room for the slight blend near the red end, yet reject white, whose green and
// blue are far above 40.
bool isRed(const QColor &colour)
{
    return colour.alpha() > 230 && colour.red() > 230 && colour.green() < 40 && colour.blue() < 40;
}

TEST(SliderWithCell, DrawsTheBarAcrossTheGrooveAndTheStyleDrawsTheHandle)
{
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        SCOPED_TRACE(orientation == Qt::Horizontal ? "horizontal" : "vertical");
        QSlider slider(orientation);
        slider.setRange(0, 100);
        // The middle value puts the handle at the centre, clear of the samples taken near both
        // ends.
        slider.setValue(50);
        slider.resize(orientation == Qt::Horizontal ? QSize(200, 30) : QSize(30, 200));
        auto *cell = new whitenessSliderCell;
        cell->setSaturatedHueComponent(0.0f);
        SliderCell::install(&slider, cell);

        QImage image = drawn::canvas(slider.width(), slider.height());
        // DrawChildren without the window background leaves untouched pixels transparent, which
        // the alpha count for the handle relies on.
        slider.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

        // The minimum end (left, or bottom) is red; the bar there is 4 pixels across.
        const bool horizontal = orientation == Qt::Horizontal;
        // The vertical minimum is at the bottom, so it is sampled at y = 193 of 200, as far in as
        // x = 6 is from the left.
        const QPoint minimumEnd = horizontal ? QPoint(6, 0) : QPoint(0, 193);
        const QPoint across = horizontal ? QPoint(0, 1) : QPoint(1, 0);
        EXPECT_EQ(countMatching(image, minimumEnd, across, 30, isRed), 4);
        const QPoint maximumEnd = horizontal ? QPoint(193, 0) : QPoint(0, 6);
        EXPECT_EQ(countMatching(image, maximumEnd, across, 30, isRed), 0);

        // The handle in the middle stands out beyond the bar's 4 pixels.
        const QPoint middle = horizontal ? QPoint(100, 0) : QPoint(0, 100);
        EXPECT_GT(countMatching(image, middle, across, 30, [](const QColor &c) { return c.alpha() > 0; }), 8);
    }
}

TEST(SliderWithCell, ANewCellReplacesTheOldOne)
{
    QSlider slider;
    // The guarded pointer becomes null when the cell is deleted, which shows that installing the
    // second cell destroys the first at once.
    QPointer<SliderCell> first = new brightnessSliderCell;
    SliderCell::install(&slider, first);
    EXPECT_EQ(SliderCell::cellOf(&slider), first.data());

    auto *second = new warmthSliderCell;
    SliderCell::install(&slider, second);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(SliderCell::cellOf(&slider), second);
    EXPECT_EQ(second->controlView(), &slider);
}

TEST(SliderWithCell, CellsByClassName)
{
    for (const char16_t *name : {u"whitenessSliderCell", u"brightnessSliderCell", u"warmthSliderCell"}) {
        // These cells are never installed, so the test owns them and frees them itself.
        const std::unique_ptr<SliderCell> cell(makeSliderCell(QStringView(name)));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(QString::fromLatin1(cell->metaObject()->className()), QString::fromUtf16(name));
    }
    // The base class's name and an empty name give null, not some default cell.
    EXPECT_EQ(makeSliderCell(u"SliderCell"), nullptr);
    EXPECT_EQ(makeSliderCell(u""), nullptr);
}

} // namespace
