/*
 * Checks the set of popovers and the placement of a single one. A PopoverSet built on a window
 * makes ten popovers from a fixed table, and tests reach them by field name or by accessor. The
 * tests cover their sizes and window types, the handing over of content views, showing beside a
 * rectangle, and closing through a hook. Placement is also tested as a plain calculation on
 * rectangles, which needs no window and gives the same result on any screen.
 */
#include "app/PopoverSet.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

struct Expected
{
    // UTF-16 literals keep the table a plain constant array; they become QString in the loop.
    const char16_t *field;
    QSize size;
    bool transient;
};

TEST(PopoverSetTest, TenPopoversWithTheirSizesAndBehaviours)
{
    // The order matters, since rows are compared with the popover table by index. The 0 x 0 row
    // has no size of its own until a content view is set.
    const Expected expected[] = {
        {u"reNamePopover", {130, 87}, true},
        {u"makeGroupPopover", {220, 133}, false},
        {u"makeLocationPopover", {220, 133}, false},
        {u"editGroupPopover", {226, 97}, false},
        {u"editLocationPopover", {226, 97}, false},
        {u"duskPopover", {253, 130}, false},
        {u"presetInclusionPopover", {220, 103}, false},
        {u"newColourPickerPopover", {0, 0}, true},
        {u"makeTagPopover", {220, 133}, false},
        {u"editTagPopover", {226, 97}, false},
    };
    QWidget window;
    PopoverSet set(&window);
    // This must stop the test on a mismatch, because the loop indexes the popover table by the
    // same i.
    ASSERT_EQ(PopoverSet::popoverTable().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const QString field = QString::fromUtf16(expected[i].field);
        SCOPED_TRACE(field.toStdString());
        EXPECT_EQ(PopoverSet::popoverTable()[i].field, field); // made in this order
        const AppPopover *popover = set.popover(field);
        ASSERT_NE(popover, nullptr);
        EXPECT_EQ(popover->contentSize(), expected[i].size);
        // The outer size adds the frame and the arrow on the current side: 130 x 87 becomes 132 x
        // 98 with the arrow above or below.
        EXPECT_EQ(popover->size(), expected[i].size.grownBy(AppPopover::frameMargins(popover->side())));
        EXPECT_EQ(popover->behaviour() == PopoverBehaviour::Transient, expected[i].transient);
        // A transient one is a popup, which the window system closes on a click outside.
        EXPECT_EQ(popover->windowType(), expected[i].transient ? Qt::Popup : Qt::Tool);
        EXPECT_TRUE(popover->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(popover->animates());
        EXPECT_EQ(popover->parentWidget(), &window);
    }
    EXPECT_EQ(set.popover(u"noSuchPopover"_s), nullptr);
}

TEST(PopoverSetTest, ColourPickerPopoverTakesItsViewsSizeAndOthersKeepTheirs)
{
    QWidget window;
    PopoverSet set(&window);
    auto *picker = new QWidget;
    // The view is sized before it is handed over, because this popover takes its content size from
    // it.
    picker->resize(240, 310);
    set.setContentView(u"newColourPickerPopover"_s, picker);
    EXPECT_EQ(set.newColourPickerPopover()->contentSize(), QSize(240, 310));
    EXPECT_EQ(set.newColourPickerPopover()->contentView(), picker);

    auto *dusk = new QWidget;
    // With a fixed content size the view gives way instead: 500 x 500 is resized to 253 x 130.
    dusk->resize(500, 500);
    set.setContentView(u"duskPopover"_s, dusk);
    EXPECT_EQ(set.duskPopover()->contentSize(), QSize(253, 130));
    EXPECT_EQ(dusk->size(), QSize(253, 130));
}

TEST(PopoverSetTest, CloseAsksTheHookAndShowingPlacesItBesideTheView)
{
    QWidget window;
    window.setGeometry(100, 100, 400, 300);
    window.show();
    PopoverSet set(&window);
    AppPopover *popover = set.editGroupPopover();

    popover->showRelativeToRectOfViewPreferredEdge(QRectF(10, 20, 30, 10), &window, Qt::BottomEdge);
    ASSERT_TRUE(popover->isShown());
    // The rectangle starts at y 20 and is 10 high, so its lower edge is y 30, where the popover's
    // top must lie.
    const QPoint anchorBottom = window.mapToGlobal(QPoint(10, 30));
    EXPECT_EQ(popover->pos().y(), anchorBottom.y());
    EXPECT_EQ(popover->side(), Qt::BottomEdge);

    bool allow = false;
    // The hook captures the flag by reference, so changing the flag alters the answer of the next
    // close. A refusal must leave the popover on screen.
    popover->setShouldClose([&allow](AppPopover *) { return allow; });
    EXPECT_FALSE(popover->performClose());
    EXPECT_TRUE(popover->isShown());
    allow = true;
    EXPECT_TRUE(popover->performClose());
    EXPECT_FALSE(popover->isShown());
}

TEST(AppPopoverTest, PlacementPrefersTheEdgeFlipsWithoutRoomAndStaysOnScreen)
{
    const QRect screen(0, 0, 1000, 800);
    const QSize content(200, 100); // 202 x 111 with an arrow above or below, 211 x 102 beside
    struct Case
    {
        QRect anchor;
        Qt::Edge edge;
        // The arrow's centre is measured from the bubble's left for top and bottom edges, and from
        // its top for the side edges.
        AppPopover::Placement expected;
    };
    // In the first row the anchor's centre is x 449 and the arrow sits 100 into the bubble, giving
    // x 349; y is 300 + 20. In the fifth, 770 + 111 passes 800, so the bubble flips to 750 - 111 =
    // 639. In the sixth, 950 + 211 passes 1000, so it flips to 900 - 211 = 689.
    const Case cases[] = {
        {{400, 300, 100, 20}, Qt::BottomEdge, {{349, 320, 202, 111}, Qt::BottomEdge, 100}},
        {{400, 300, 100, 20}, Qt::TopEdge, {{349, 189, 202, 111}, Qt::TopEdge, 100}},
        {{400, 300, 100, 20}, Qt::RightEdge, {{500, 259, 211, 102}, Qt::RightEdge, 50}},
        {{400, 300, 100, 20}, Qt::LeftEdge, {{189, 259, 211, 102}, Qt::LeftEdge, 50}},
        {{400, 750, 100, 20}, Qt::BottomEdge, {{349, 639, 202, 111}, Qt::TopEdge, 100}}, // no room below
        {{900, 300, 50, 20}, Qt::RightEdge, {{689, 259, 211, 102}, Qt::LeftEdge, 50}},    // no room right
        // Pulled inside the screen; the arrow points as near the anchor as the corner lets it.
        {{-50, 10, 20, 20}, Qt::BottomEdge, {{0, 30, 202, 111}, Qt::BottomEdge, 16}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.anchor.x() << "," << c.anchor.y() << " edge " << c.edge);
        const AppPopover::Placement place = AppPopover::placement(c.anchor, content, c.edge, screen);
        EXPECT_EQ(place.geometry, c.expected.geometry);
        EXPECT_EQ(place.side, c.expected.side);
        EXPECT_EQ(place.arrowCentre, c.expected.arrowCentre);
    }
}

// The bubble is drawn with its frame and an arrow that touches the control it belongs to.
TEST(AppPopoverTest, ShowsAFramedBubbleWhoseArrowTouchesTheControl)
{
    QWidget window;
    window.setGeometry(100, 100, 400, 300);
    window.show();
    PopoverSet set(&window);
    AppPopover *popover = set.reNamePopover();
    const QRect control(150, 120, 30, 20);
    popover->showRelativeToRectOfViewPreferredEdge(QRectF(control), &window, Qt::TopEdge);
    ASSERT_TRUE(popover->isShown());
    EXPECT_EQ(popover->side(), Qt::TopEdge);
    EXPECT_EQ(popover->size(), QSize(130, 87).grownBy(AppPopover::frameMargins(Qt::TopEdge)));
    // The arrow's tip is the bubble's lowest point, just above the control's centre.
    const QPoint tip = popover->mapToGlobal(QPoint(popover->arrowCentre(), popover->height() - 1));
    // QRect's centre rounds down, so the arrow is expected at x 164 in the window, for a control
    // spanning 150 to 179.
    const QPoint controlTop = window.mapToGlobal(QPoint(control.center().x(), control.top()));
    EXPECT_EQ(tip.x(), controlTop.x());
    EXPECT_EQ(tip.y() + 1, controlTop.y());
    EXPECT_TRUE(popover->mask().contains(QPoint(popover->arrowCentre(), popover->height() - 2)));
    EXPECT_FALSE(popover->mask().contains(QPoint(0, popover->height() - 1))) << "the corner beside the arrow";
    // The content starts one pixel in, leaving room for the frame; the arrow takes its space at
    // the bottom.
    EXPECT_EQ(popover->contentView()->geometry(), QRect(QPoint(1, 1), QSize(130, 87)));

    const QImage drawn = popover->grab().toImage();
    // The arrow is at the bottom here, so the middle of the top row shows the frame.
    const QColor frame = drawn.pixelColor(popover->width() / 2, 0);
    const QColor inside = drawn.pixelColor(popover->width() / 2, popover->height() / 2);
    EXPECT_NE(frame, inside) << "no frame";
}

} // namespace
