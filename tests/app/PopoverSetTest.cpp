#include "app/PopoverSet.h"

#include <gtest/gtest.h>

#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

struct Expected
{
    const char16_t *field;
    QSize size;
    bool transient;
};

TEST(PopoverSetTest, TenPopoversWithTheirSizesAndBehaviours)
{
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
    ASSERT_EQ(PopoverSet::popoverTable().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const QString field = QString::fromUtf16(expected[i].field);
        SCOPED_TRACE(field.toStdString());
        EXPECT_EQ(PopoverSet::popoverTable()[i].field, field); // made in this order
        const AppPopover *popover = set.popover(field);
        ASSERT_NE(popover, nullptr);
        EXPECT_EQ(popover->contentSize(), expected[i].size);
        EXPECT_EQ(popover->size(), expected[i].size);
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
    picker->resize(240, 310);
    set.setContentView(u"newColourPickerPopover"_s, picker);
    EXPECT_EQ(set.newColourPickerPopover()->contentSize(), QSize(240, 310));
    EXPECT_EQ(set.newColourPickerPopover()->contentView(), picker);

    auto *dusk = new QWidget;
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
    const QPoint anchorBottom = window.mapToGlobal(QPoint(10, 30));
    EXPECT_EQ(popover->pos().y(), anchorBottom.y());

    bool allow = false;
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
    const QSize size(200, 100);
    struct Case
    {
        QRect anchor;
        Qt::Edge edge;
        QPoint expected;
    };
    const Case cases[] = {
        {{400, 300, 100, 20}, Qt::BottomEdge, {350, 320}},
        {{400, 300, 100, 20}, Qt::TopEdge, {350, 200}},
        {{400, 300, 100, 20}, Qt::RightEdge, {500, 260}},
        {{400, 300, 100, 20}, Qt::LeftEdge, {200, 260}},
        {{400, 750, 100, 20}, Qt::BottomEdge, {350, 650}}, // no room below: above
        {{900, 300, 50, 20}, Qt::RightEdge, {700, 260}},   // no room right: left
        {{-50, 10, 20, 20}, Qt::BottomEdge, {0, 30}},      // pulled inside the screen
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.anchor.x() << "," << c.anchor.y() << " edge " << c.edge);
        EXPECT_EQ(AppPopover::placement(c.anchor, size, c.edge, screen), c.expected);
    }
}

} // namespace
