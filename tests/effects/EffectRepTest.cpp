// The effect bar: the columns it draws for a few node sets, the off-screen image the
// timeline chart takes, and colour drops.
#include "effects/ColourDrop.h"
#include "effects/EffectRep.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QMimeData>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

WarmthColour rgb(float r, float g, float b) { return WarmthColour::fromRgb(r, g, b); }

// A column of hue and saturation at full brightness, as opaque as `brightness`, over
// the light grey.
QColor over(QColor full, float brightness)
{
    auto mix = [brightness](float c) { return c * brightness + 0.9f * (1.0f - brightness); };
    return QColor::fromRgbF(mix(static_cast<float>(full.redF())), mix(static_cast<float>(full.greenF())),
                            mix(static_cast<float>(full.blueF())));
}

const QColor Grey = QColor::fromRgbF(0.9f, 0.9f, 0.9f);

void expectPixel(const QImage &image, int x, const QColor &expected, const char *what)
{
    const QColor actual = image.pixelColor(x, image.height() / 2);
    EXPECT_NEAR(actual.red(), expected.red(), 1) << what << " column " << x;
    EXPECT_NEAR(actual.green(), expected.green(), 1) << what << " column " << x;
    EXPECT_NEAR(actual.blue(), expected.blue(), 1) << what << " column " << x;
}

} // namespace

TEST(EffectRep, DrawsOneColumnPerSliceForEachNodeSet)
{
    const QSize size(10, 4);
    const QColor red = QColor::fromRgbF(1, 0, 0);
    const QColor green = QColor::fromRgbF(0, 1, 0);
    const struct
    {
        const char *what;
        EffectNodes nodes;
        bool loops;
        float tw;
        QList<QColor> columns; // one per column
    } cases[] = {
        {"no nodes: plain grey", {}, true, 0.5f, QList<QColor>(10, Grey)},
        // A single looping node fills the bar with its own colour, dark as it is.
        {"one dark looping node", {{0.3, rgb(0.2f, 0, 0)}}, true, 0.5f, QList<QColor>(10, QColor::fromRgbF(0.2f, 0, 0))},
        // Once only: the transparent grey before the node is drawn almost white.
        {"one node played once",
         {{0.5, rgb(0, 0, 1)}},
         false,
         0.5f,
         {over(Qt::white, 0.8f), over(Qt::white, 0.8f), over(Qt::white, 0.8f), over(Qt::white, 0.8f),
          over(Qt::white, 0.8f), Qt::blue, Qt::blue, Qt::blue, Qt::blue, Qt::blue}},
        {"two nodes, hard steps, one dim",
         {{0.0, rgb(1, 0, 0)}, {0.5, rgb(0, 0.5f, 0)}},
         true,
         0.0f,
         {red, red, red, red, red, over(green, 0.5f), over(green, 0.5f), over(green, 0.5f), over(green, 0.5f),
          over(green, 0.5f)}},
        // A full-width RGB ramp from red into blue: column 1 holds 1/5 of the blue,
        // RGB (0.8, 0, 0.2), drawn at full brightness as (1, 0, 0.25), 0.8 opaque.
        {"ramp",
         {{0.0, rgb(1, 0, 0)}, {0.5, rgb(0, 0, 1)}},
         true,
         1.0f,
         {red, over(QColor::fromRgbF(1, 0, 0.25f), 0.8f), {}, {}, {}, Qt::blue, {}, {}, {}, {}}},
    };
    for (const auto &c : cases) {
        const QImage image = EffectRep::imageRepresentation(c.nodes, c.tw, u"RGB"_s, c.loops, size);
        ASSERT_EQ(image.size(), size) << c.what;
        for (int x = 0; x < size.width(); ++x) {
            if (c.columns[x].isValid())
                expectPixel(image, x, c.columns[x], c.what);
        }
    }
}

TEST(EffectRep, WidgetImageMatchesTheChartImageAndKeepsItsSize)
{
    const EffectNodes nodes{{0.1, rgb(1, 0, 0)}, {0.6, rgb(0, 0, 1)}};
    EffectRep bar;
    bar.resize(EffectRep::ChartImageSize);
    bar.setNodes(nodes);
    bar.setTw(0.5f);
    bar.setTransitionmode(u"HSB"_s);
    bar.setLoops(false);
    EXPECT_EQ(bar.imageRepresentation(), EffectRep::imageRepresentation(nodes, 0.5f, u"HSB"_s, false));
    EXPECT_EQ(EffectRep::imageRepresentation(nodes, 0.5f, u"HSB"_s, false).size(), QSize(100, 10));
    // A CMYK blend is drawn through its RGB reading, not left grey.
    const QImage cmyk = EffectRep::imageRepresentation(nodes, 1.0f, u"CMYK"_s, true, QSize(20, 2));
    EXPECT_NE(cmyk.pixelColor(8, 1), Grey);
}

TEST(EffectRep, ADroppedColourIsPostedWithWhereItLanded)
{
    ColourDropCentre centre;
    EffectRep bar;
    bar.setNotificationCentre(&centre);
    bar.resize(300, 20);
    QList<ColourDrop> drops;
    QObject::connect(&centre, &ColourDropCentre::colourDroppedNotification, &centre,
                     [&](QObject *object, const ColourDrop &drop) {
                         EXPECT_EQ(object, &bar);
                         drops.append(drop);
                     });
    QMimeData colour;
    colour.setColorData(QColor::fromRgbF(0, 1, 0));
    EXPECT_TRUE(bar.performDragOperation(colour, 150.0));
    // The far edge of the last pixel still lands inside the cycle.
    EXPECT_TRUE(bar.performDragOperation(colour, 300.0));
    ASSERT_EQ(drops.size(), 2);
    EXPECT_FLOAT_EQ(static_cast<float>(drops[0].position), 0.5f);
    EXPECT_EQ(drops[0].colour.greenComponent(), 1.0f);
    EXPECT_EQ(drops[0].colour.redComponent(), 0.0f);
    EXPECT_LT(drops[1].position, 1.0);
    EXPECT_LT(static_cast<float>(drops[1].position), 1.0f);

    // Text is neither taken nor even let in.
    QMimeData text;
    text.setText(u"green"_s);
    EXPECT_FALSE(bar.performDragOperation(text, 10.0));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDragEnterEvent colourEnter(QPoint(10, 10), Qt::CopyAction, &colour, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &colourEnter);
    EXPECT_TRUE(colourEnter.isAccepted());
    EXPECT_EQ(drops.size(), 2);
}
