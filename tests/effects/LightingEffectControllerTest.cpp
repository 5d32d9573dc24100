// The effect editor: the cycle-length mapping, a new effect, where added nodes go,
// marker drags that would leave the bar, drops on the bar, and a record written and
// loaded again.
#include "effects/ColourDrop.h"
#include "effects/CycleLength.h"
#include "effects/EffectNodeSlider.h"
#include "effects/EffectRecord.h"
#include "effects/EffectRep.h"
#include "effects/EffectRunner.h"
#include "effects/LightingEffectController.h"
#include "effects/ValueSlider.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Takes the colour by value, so the kelvin is set on a copy and a colour with its own kelvin can
// be written inside one expression.
WarmthColour withKelvin(WarmthColour colour, std::optional<qint64> kelvin)
{
    colour.setKelvin(kelvin);
    return colour;
}

// Positions come in the order of arrayOfNodes(), not sorted here. The tests compare whole lists
// and take last() as the node furthest right, so they lean on the editor keeping that order.
QList<double> positions(LightingEffectController &editor)
{
    QList<double> list;
    for (const EffectNodeSlider *slider : editor.arrayOfNodes())
        list.append(slider->position());
    return list;
}

class EditorTest : public testing::Test
{
protected:
    // The centre must stay declared above the editor: members are built in this order and
    // destroyed in reverse, so the address handed to the editor is good for the editor's whole
    // life.
    ColourDropCentre centre;
    LightingEffectController editor{nullptr, &centre};
};

// The event is delivered before sendEvent returns, so a caller can look at the widget straight
// away. The point is in the widget's own coordinates. The buttons argument is what is held down
// after the event: left for a press or a move, none for a release.
void sendMouse(QWidget *widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

TEST(CycleLength, SliderPositionGivesTheLargestUnitOnly)
{
    // The seconds are those of the shown text, so what is left below the largest unit is gone: 22
    // m is 22 * 60 = 1320 and 4 h is 4 * 3600 = 14400. Positions above 2.0 give the same 24 h as
    // 2.0 itself, and negative or not-a-number positions give 0 s.
    const struct
    {
        double v;
        const char *display;
        qint64 seconds;
    } cases[] = {
        {0.5, "21 s", 21},    {0.6, "1 m", 60},      {1.0, "22 m", 1320},  {1.2, "1 h", 3600},
        {1.5, "4 h", 14400},  {2.0, "24 h", 86400},  {0.3, "0 s", 0},      {0.0, "0 s", 0},
        {0.32, "1 s", 1},     {5.0, "24 h", 86400},  {-1.0, "0 s", 0},
        {std::numeric_limits<double>::quiet_NaN(), "0 s", 0},
    };
    for (const auto &c : cases) {
        const CycleLength length = CycleLength::forSliderPosition(c.v);
        EXPECT_EQ(length.display(), QString::fromLatin1(c.display)) << c.v;
        EXPECT_EQ(length.seconds(), c.seconds) << c.v;
    }
}

TEST_F(EditorTest, ANewEffectIsOneWhiteNodeOverTwentyOneSecondsAndPlaysAtOnce)
{
    // The name and the extra node are put there first so that implementDefaultSettings has
    // something to clear. Without them a reset that did nothing could still pass the checks on the
    // name and on the single node.
    editor.effectNameField()->setText(u"left over"_s);
    editor.addNodeMenuItem();
    editor.implementDefaultSettings();
    EXPECT_EQ(editor.effectNameField()->text(), QString());
    EXPECT_EQ(editor.cycleTimeDisplay()->text(), u"21 s"_s);
    EXPECT_EQ(editor.transitionSlider()->doubleValue(), 0.5);
    EXPECT_EQ(editor.transitionMode()->currentText(), u"RGB"_s);
    EXPECT_TRUE(editor.loops()->isChecked());
    EXPECT_EQ(editor.effectID().size(), 14);
    EXPECT_EQ(positions(editor), QList<double>{0.0});
    ASSERT_EQ(editor.repView()->nodes().size(), 1);
    EXPECT_EQ(editor.repView()->nodes().first().colour.redComponent(), 1.0f);
    ASSERT_NE(editor.runner(), nullptr);
    EXPECT_TRUE(editor.runner()->isRunning());
    EXPECT_EQ(editor.preview()->color().brightnessComponent(), 1.0f);
    // The sheet stopping being the active window stops the preview.
    editor.windowDidResignKey();
    EXPECT_FALSE(editor.runner()->isRunning());
}

// The rule is run past its wrap-around. Counts 1 to 9 give 11 to 19 steps, so 0.55 to 0.95. Count
// 10 starts again at 0 and climbs to 0.95 at count 29. Count 30 is 0 once more, and count 45 gives
// 35 % 20 = 15 steps, or 0.75.
TEST_F(EditorTest, AddedNodesGoFromTheMiddleThenFromTheLeftAndStayBelowOne)
{
    for (int i = 0; i < 45; ++i)
        editor.addNodeMenuItem();
    // The leading 0.0 is the node the editor holds before any is added, which makes 46 nodes in
    // all after 45 additions.
    QList<double> expected{0.0};
    for (int c = 1; c <= 45; ++c) {
        const int steps = c + 10 < 20 ? c + 10 : (c - 10) % 20;
        expected.append(steps * 0.05);
    }
    QList<double> added;
    // The marker widgets themselves are gathered here, in whatever order the children are held, so
    // both lists are sorted before they are compared.
    for (const EffectNodeSlider *slider : editor.findChildren<EffectNodeSlider *>())
        added.append(slider->position());
    std::sort(expected.begin(), expected.end());
    std::sort(added.begin(), added.end());
    ASSERT_EQ(added.size(), expected.size());
    for (qsizetype i = 0; i < added.size(); ++i) {
        // Multiples of 0.05 are not exact in binary, hence a tolerance instead of equality.
        EXPECT_NEAR(added[i], expected[i], 1e-9);
        EXPECT_LT(added[i], 1.0);
    }
    EXPECT_DOUBLE_EQ(LightingEffectController::positionForNewNode(1), 0.55);
    EXPECT_DOUBLE_EQ(LightingEffectController::positionForNewNode(10), 0.0);
    EXPECT_DOUBLE_EQ(LightingEffectController::positionForNewNode(29), 0.95);
    EXPECT_DOUBLE_EQ(LightingEffectController::positionForNewNode(30), 0.0);
    // Every node reaches the bar and the preview: none is dropped as out of range.
    EXPECT_EQ(editor.repView()->nodes().size(), 46);
    EXPECT_EQ(EffectRecord::decodedNodes(editor.getArchivedEffect()).size(), 46);

    // Removing takes the node furthest right.
    const double last = positions(editor).last();
    editor.subtractNodeMenuItem();
    EXPECT_EQ(editor.arrayOfNodes().size(), 45);
    EXPECT_EQ(editor.repView()->nodes().size(), 45);
    // Not strictly less: counts 9 and 29 both gave 0.95, so after one of the two is removed the
    // other is still the furthest right at the same position.
    EXPECT_LE(positions(editor).last(), last);
}

TEST_F(EditorTest, AMarkerDraggedByItsHandleStaysStrictlyWithinTheBar)
{
    EffectNodeSlider *marker = editor.addSliderAtWithColour(0.5, WarmthColour::fromRgb(1, 0, 0));
    // The lower half of the marker is its handle. The 10 is also the distance from the marker's
    // left edge to the point that marks its position on the bar.
    const QPoint handle(10, 25);
    sendMouse(marker, QEvent::MouseButtonPress, handle, Qt::LeftButton);
    // The bar is 400 pixels wide, so 40 pixels to the right are 0.1 of it and 0.5 becomes 0.6.
    sendMouse(marker, QEvent::MouseMove, handle + QPoint(40, 0), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(marker->position(), 0.6);
    // The target hears of the move on the next turn of the event loop.
    EXPECT_NE(editor.repView()->nodes().last().position, 0.6);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(editor.repView()->nodes().last().position, 0.6);

    // A move that would leave the bar is ignored; the marker stays where it was.
    const int x = marker->x();
    // At 0.6 the marker stands 240 pixels along the bar, so even 200 more would bring it to 440,
    // past the end at 400.
    sendMouse(marker, QEvent::MouseMove, handle + QPoint(40 + 200, 0), Qt::LeftButton);
    EXPECT_EQ(marker->x(), x);
    EXPECT_DOUBLE_EQ(marker->position(), 0.6);
    sendMouse(marker, QEvent::MouseButtonRelease, handle, Qt::NoButton);

    // The limits are tried to the pixel. From 0.6, 240 pixels left would be exactly 0 and is
    // refused, while 239 left gives 1/400 and is taken. From there 398 right gives 399/400 and is
    // taken, and one more would be exactly 1 and is refused. Each row starts where the last
    // accepted one ended, so their order matters.
    const struct
    {
        int dx;
        // Whether dragHandleBy takes the step; a refused step must leave the marker where it
        // stood.
        bool moves;
    } steps[] = {{-marker->x(), false}, {-(x - LightingEffectController::BarX + 10), false},
                 {-(x - LightingEffectController::BarX + 9), true}, {LightingEffectController::BarWidth - 2, true},
                 {1, false}};
    for (const auto &step : steps) {
        EXPECT_EQ(marker->dragHandleBy(step.dx), step.moves) << step.dx;
        EXPECT_GT(marker->position(), 0.0);
        EXPECT_LT(marker->position(), 1.0);
    }
    EXPECT_DOUBLE_EQ(marker->position(), 399.0 / 400.0);

    // A press in the upper half is the well's: no drag follows.
    sendMouse(marker, QEvent::MouseButtonPress, QPoint(10, 5), Qt::LeftButton);
    // Five pixels to the left would be well within the bar, so an unchanged position shows that no
    // drag had begun and not that the limit refused the move.
    sendMouse(marker, QEvent::MouseMove, QPoint(5, 5), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(marker->position(), 399.0 / 400.0);
    sendMouse(marker, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::NoButton);
}

TEST_F(EditorTest, AColourDroppedOnTheBarAddsANodeThere)
{
    QMimeData mime;
    mime.setColorData(QColor::fromRgbF(0, 0, 1));
    // The second argument is a distance in pixels from the bar's left end: 400 / 4 = 100, which
    // becomes position 0.25.
    ASSERT_TRUE(editor.repView()->performDragOperation(mime, LightingEffectController::BarWidth / 4.0));
    ASSERT_EQ(positions(editor), (QList<double>{0.0, 0.25}));
    const EffectNodeSlider *added = editor.arrayOfNodes().last();
    EXPECT_EQ(added->color().blueComponent(), 1.0f);
    // The marker is set 10 pixels left of the drop so that its middle falls on it.
    EXPECT_EQ(added->x(), LightingEffectController::BarX + 100 - 10);
    EXPECT_EQ(editor.repView()->nodes().size(), 2);
    // The running preview has the new node too, without being started again by the test.
    EXPECT_EQ(editor.runner()->effect().nodes.size(), 2);
}

TEST_F(EditorTest, ARecordWrittenAndLoadedAgainKeepsEverythingButTheStoredLength)
{
    editor.implementDefaultSettings();
    editor.effectNameField()->setText(u"Sunset <b>glow</b>"_s);
    editor.addSliderAtWithColour(0.7, withKelvin(WarmthColour::fromHsb(0.1f, 0.8f, 0.6f), 2700));
    editor.transitionSlider()->setDoubleValue(0.25);
    editor.cycleTimeSlider()->setDoubleValue(1.0);
    // The cycle slider at 1.0 stands for 22 m, which is why the record below holds 1320 seconds.
    editor.handleControl(editor.cycleTimeSlider());
    editor.transitionMode()->setCurrentText(u"HSB"_s);
    editor.loops()->setChecked(false);
    PlistDict record = editor.getArchivedEffect();

    EXPECT_EQ(record.integer(EffectRecord::CycleLengthKey), 1320);
    EXPECT_EQ(record.string(EffectRecord::ArchiveVersionKey), u"3"_s);
    EXPECT_EQ(record.string(EffectRecord::TransitionModeKey), u"HSB"_s);
    EXPECT_FALSE(record.boolean(EffectRecord::LoopsKey));
    const EffectNodes nodes = EffectRecord::decodedNodes(record);
    ASSERT_EQ(nodes.size(), 2);
    EXPECT_EQ(nodes[0].colour.kelvin(), WarmthColour::DefaultKelvin); // the white node had none
    EXPECT_EQ(nodes[1].colour.kelvin(), 2700);
    EXPECT_FLOAT_EQ(nodes[1].colour.hueComponent(), 0.1f);

    // A stored length that does not match the slider is shown and saved from the slider.
    record.insert(EffectRecord::CycleLengthKey, 5);
    // This position still reads as 1 m. Its odd last digits show whether the position is written
    // back as it was loaded or rounded on the way.
    record.insert(EffectRecord::CycleSliderPositionKey, 0.6000123);
    // A second editor is used so that nothing it shows can be left over from the first.
    LightingEffectController other{nullptr, &centre};
    other.implementDefaultsDictionary(record);
    EXPECT_EQ(other.effectNameField()->text(), u"Sunset <b>glow</b>"_s);
    EXPECT_EQ(other.effectID(), editor.effectID());
    EXPECT_EQ(other.cycleTimeDisplay()->text(), u"1 m"_s);
    const PlistDict again = other.getArchivedEffect();
    EXPECT_EQ(again.real(EffectRecord::CycleSliderPositionKey), 0.6000123);
    EXPECT_EQ(again.integer(EffectRecord::CycleLengthKey), 60);
    // The stored length was the one value meant to differ. With it set to the 60 derived from the
    // slider, comparing whole records covers every other key at once, the identifier and the node
    // colours included.
    record.insert(EffectRecord::CycleLengthKey, 60);
    EXPECT_EQ(again, record);
}

TEST_F(EditorTest, AHostileRecordLoadsAsASaneEffect)
{
    PlistArray nodes;
    // All four nodes carry the same valid colour, so only the position decides which of them is
    // kept.
    for (const PlistValue &position : {PlistValue(1.5), PlistValue(-0.1), PlistValue(u"x"_s), PlistValue(0.4)}) {
        PlistDict node;
        node.insert(EffectRecord::PositionKey, position);
        node.insert(EffectRecord::ColourKey, WarmthColour::fromRgb(0, 1, 0).archivedColour());
        nodes.append(node);
    }
    nodes.append(PlistValue(u"not a node"_s));
    PlistDict record;
    record.insert(EffectRecord::ArchiveVersionKey, u"3"_s);
    record.insert(EffectRecord::NodesKey, nodes);
    // An infinite transition value loads as 0, and the not-a-number slider position below it as a
    // cycle of 0 s.
    record.insert(EffectRecord::TransitionsKey, std::numeric_limits<double>::infinity());
    record.insert(EffectRecord::CycleSliderPositionKey, std::numeric_limits<double>::quiet_NaN());
    record.insert(EffectRecord::TransitionModeKey, u"XYZ"_s);
    record.insert(EffectRecord::NameKey, 42);
    editor.implementDefaultsDictionary(record);
    // "x" reads as position 0; the two out of range are left out.
    EXPECT_EQ(positions(editor), (QList<double>{0.0, 0.4}));
    EXPECT_EQ(editor.transitionSlider()->doubleValue(), 0.0);
    EXPECT_EQ(editor.cycleTimeDisplay()->text(), u"0 s"_s);
    EXPECT_EQ(editor.transitionMode()->currentText(), u"RGB"_s);
    // The unknown mode falls back to RGB in the bar as well as in the menu, so the two cannot
    // disagree about how the colours blend.
    EXPECT_EQ(editor.repView()->transitionmode(), u"RGB"_s);
    EXPECT_FALSE(editor.runner()->isRunning()); // a cycle of 0 s is not played
}
