// The layout manager over a recording window and real user defaults: the stored
// layout at start, the menu and segmented control kept in step, the container's
// direction, window sizes saved and read back per layout, and damaged stored sizes.
#include "foundation/UserDefaults.h"
#include "panel/ControlPanelHost.h"
#include "panel/LayoutHost.h"
#include "panel/LayoutManager.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QPushButton>
#include <QResizeEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the window: the getters return fields that a test sets beforehand, and the setters
// write down what the manager asked for. Moves add up until a test clears them, while the other
// records hold the latest call.
class RecordingHost final : public LayoutHost
{
public:
    void setStripContainerFlipped(bool isFlipped) override { flipped = isFlipped; }
    float stripContainerWidth() const override { return containerWidth; }
    void setStripContainerSize(QSizeF size) override { containerSize = size; }
    void moveStripView(QWidget *view, QPointF origin) override { moves.append({view, origin}); }
    QSizeF windowContentSize() const override { return content; }
    void setWindowContentSize(QSizeF size, QSizeF minimum, QSizeF maximum) override
    {
        // Replaces the list, so after several layout passes it holds the three sizes of the last
        // one, in the order size, minimum, maximum.
        window = {size, minimum, maximum};
    }
    QSizeF screenSize() const override { return screen; }
    float scrollViewHeight() const override { return scrollHeight; }
    float scrollerExtent() const override { return scroller; }
    void setScrollers(bool horizontal, bool vertical) override { scrollers = {horizontal, vertical}; }

    // Optional, so that a test can tell a container that was set to unflipped from one that was
    // not set at all.
    std::optional<bool> flipped;
    float containerWidth = 700;
    QSizeF content{635, 700};
    QSizeF screen{1440, 900};
    float scrollHeight = 500;
    // Zero means that scroll bars take no room, which keeps the sums in most tests to the strips
    // alone.
    float scroller = 0;

    QList<std::pair<QWidget *, QPointF>> moves;
    QSizeF containerSize;
    QList<QSizeF> window;
    std::pair<bool, bool> scrollers;
};

// Writes the size from each resize event into the caller's list, in order of arrival. It keeps a
// reference, so the list has to outlive the recorder.
class ResizeRecorder final : public QObject
{
public:
    explicit ResizeRecorder(QList<QSize> &sizes) : m_sizes(sizes) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_sizes.append(static_cast<QResizeEvent *>(event)->size());
        // The base class returns false, which lets the event go on to the window. Returning true
        // would swallow it.
        return QObject::eventFilter(watched, event);
    }

private:
    QList<QSize> &m_sizes;
};

class LayoutManagerTest : public ::testing::Test
{
protected:
    UserDefaults &defaults() { return m_defaults; }

    // A manager reads the stored layout when it is created, so tests write to the defaults first
    // and call this afterwards. Managers made in one test share the same defaults and host.
    std::unique_ptr<LayoutManager> makeManager()
    {
        return std::make_unique<LayoutManager>(defaults(), &host);
    }

    RecordingHost host;

private:
    // Must stay above the defaults: members are initialised in order of declaration, and the path
    // of the defaults comes from this folder. On the way out the defaults go first, then the
    // folder.
    QTemporaryDir m_folder;
    UserDefaults m_defaults{m_folder.filePath(u"Layout.plist"_s)};
};

TEST_F(LayoutManagerTest, StartsInTheStoredLayout)
{
    // Whole numbers, reals and numeric text are all accepted, so 3.0 gives 3 and the text 1 gives
    // 1. The layouts run from 0 to 3, and 7 or -1 falls back to 0, as does a missing value.
    const struct
    {
        PlistValue stored;
        int theme;
    } cases[] = {{PlistValue(), 0}, {PlistValue(2), 2}, {PlistValue(3.0), 3}, {PlistValue(u"1"_s), 1},
                 {PlistValue(7), 0}, {PlistValue(-1), 0}};
    for (const auto &c : cases) {
        // The null case stands for a first start, so the key is removed and not stored as null.
        if (c.stored.isNull())
            defaults().removeValue(u"currentTheme"_s);
        else
            defaults().setValue(u"currentTheme"_s, c.stored);
        host.flipped.reset();
        const auto manager = makeManager();
        EXPECT_EQ(manager->theme(), c.theme) << c.stored.toString().toStdString();
        // An empty optional is not equal to false, so this also fails for layout 0 if the start
        // did not touch the container.
        EXPECT_EQ(host.flipped, c.theme != 0) << "the start resets the container";
    }
}

TEST_F(LayoutManagerTest, MenuItemsAndSegmentsFollowTheLayout)
{
    const auto manager = makeManager();
    QAction classic, horizontal, thin, box;
    // The arguments are not in the order of the layout values: thin comes before box here, but box
    // is 2 and thin is 3.
    manager->setLayoutMenuItems(&classic, &horizontal, &thin, &box);
    QWidget toolbar;
    QButtonGroup segments;
    for (int value = 0; value < 4; ++value) {
        auto *segment = new QPushButton(&toolbar);
        segment->setCheckable(true);
        // The button id is the layout value, which is how the checked segment can be compared with
        // the layout below.
        segments.addButton(segment, value);
    }
    manager->setSegmentedControl(&segments);
    EXPECT_TRUE(classic.isChecked());
    EXPECT_EQ(segments.checkedId(), 0);

    const QAction *items[] = {&classic, &horizontal, &box, &thin}; // by layout value
    for (int value : {2, 3, 1, 0}) {
        manager->setTheme(value);
        EXPECT_EQ(manager->theme(), value);
        EXPECT_EQ(segments.checkedId(), value);
        for (int other = 0; other < 4; ++other) {
            EXPECT_EQ(items[other]->isChecked(), other == value) << value << " item " << other;
            EXPECT_EQ(LayoutManager::themeOfMenuItem(items[other]), other);
        }
    }
    manager->setTheme(9);
    EXPECT_EQ(manager->theme(), 0);
    // It is saving the window state that stores the current layout, as the test of the saved size
    // shows.
    EXPECT_FALSE(defaults().isStored(u"currentTheme"_s)) << "switching stores nothing";
}

TEST_F(LayoutManagerTest, ResetSetsTheContainerDirection)
{
    const auto manager = makeManager();
    for (int value : {1, 2, 3, 0}) {
        manager->setTheme(value);
        // Cleared after the switch, so that the value checked below can come from reset() alone.
        host.flipped.reset();
        manager->reset();
        EXPECT_EQ(host.flipped, value != 0) << value;
    }
}

TEST_F(LayoutManagerTest, SavedWindowSizeIsUsedForItsLayoutOnly)
{
    const auto manager = makeManager();
    manager->setTheme(1);
    EXPECT_FALSE(manager->hasPreviousForCurrentTheme());

    host.content = QSizeF(700, 900);
    // Saving writes two things: the content size under the key of the current layout, and the
    // layout's own number for the next start.
    manager->saveWindowState();
    EXPECT_TRUE(manager->hasPreviousForCurrentTheme());
    const PlistDict state = defaults().dictionaryForKey(u"horizontalWindowState"_s);
    EXPECT_EQ(state.value(u"width"_s), PlistValue(700.0));
    EXPECT_EQ(state.value(u"height"_s), PlistValue(900.0));
    EXPECT_EQ(defaults().value(u"currentTheme"_s), PlistValue(1));

    // Three strips 500 wide: 900 high as stored, and as wide as a strip (the stored width is not used).
    manager->reset();
    // The manager adds up the strips as their points are asked for, so the window size is right
    // only after a reset and one call for each strip.
    for (int index = 0; index < 3; ++index)
        manager->getNextPointFor(QSizeF(500, 60));
    EXPECT_EQ(manager->getWindowSize(), QSizeF(500, 900));

    // The thin layout has no stored size: it follows its strips.
    manager->setTheme(3);
    EXPECT_FALSE(manager->hasPreviousForCurrentTheme());
    manager->reset();
    for (int index = 0; index < 3; ++index)
        manager->getNextPointFor(QSizeF(500, 60));
    // Three strips of 60 need 180, which is raised to 300, the minimum height listed for the thin
    // layout in the scroll bar test below.
    EXPECT_EQ(manager->getWindowSize(), QSizeF(500, 300));
}

TEST_F(LayoutManagerTest, DamagedStoredSizeFallsBackToTheStrips)
{
    PlistDict textWidth;
    textWidth.insert(u"width"_s, u"wide"_s);
    PlistDict negativeWidth;
    negativeWidth.insert(u"width"_s, -40.0);
    // Four ways to be unusable: text in place of a dictionary, a width that is text, a negative
    // width, and a dictionary without sizes.
    const PlistValue damaged[] = {PlistValue(u"900"_s), PlistValue(textWidth), PlistValue(negativeWidth),
                                  PlistValue(PlistDict())};
    for (const PlistValue &state : damaged) {
        defaults().setValue(u"classicWindowState"_s, state);
        const auto manager = makeManager();
        manager->reset();
        for (int index = 0; index < 4; ++index)
            manager->getNextPointFor(QSizeF(120, 400));
        // Four strips of 120 make 480, which is raised to the classic minimum width of 600. The
        // height is that of one strip.
        EXPECT_EQ(manager->getWindowSize(), QSizeF(600, 400));
    }
}

TEST_F(LayoutManagerTest, BoxWrapsAtTheWindowWidthAndKeepsTheWindowSize)
{
    const auto manager = makeManager();
    manager->setTheme(2);
    host.content = QSizeF(500, 700);
    manager->reset();
    QPointF sixth;
    for (int index = 0; index < 6; ++index)
        sixth = manager->getNextPointFor(QSizeF(100, 80));
    // Five strips of 100 fill the width of 500 exactly, so the sixth starts the second row, one
    // strip height of 80 down.
    EXPECT_EQ(sixth, QPointF(0, 80));
    EXPECT_EQ(manager->getWindowSize(), host.content);
    // The rectangle is 50 wide and ends at the container's right edge, 650 + 50 = 700. Its height
    // covers both rows, 2 * 80 = 160.
    EXPECT_EQ(manager->getRectFormakeGroupPopover(), QRectF(650, 0, 50, 160));
    // The screen of 1440 by 900 does not limit this layout, unlike the classic one, whose maximum
    // width is the screen's.
    EXPECT_EQ(manager->getMaxWindowSize(), QSizeF(5000, 5000));
}

TEST_F(LayoutManagerTest, StripViewsComeFromTheCurrentTemplate)
{
    const auto manager = makeManager();
    EXPECT_EQ(manager->newControlStripView(), nullptr) << "no factory yet";

    QStringList asked;
    QWidget parent;
    manager->setStripViewFactory([&](const QString &name) {
        asked.append(name);
        // The parent owns the views, so the test has nothing to delete.
        return new QWidget(&parent);
    });
    for (int value : {0, 1, 2, 3}) {
        manager->setTheme(value);
        EXPECT_NE(manager->newControlStripView(), nullptr);
    }
    EXPECT_EQ(asked,
              QStringList({u"SingleControl"_s, u"HorizontalControl"_s, u"SquareControl"_s, u"thinControl"_s}));
}

TEST_F(LayoutManagerTest, ALayoutPassMovesEveryStripButTheDraggedOne)
{
    const auto manager = makeManager();
    QWidget container;
    QList<QWidget *> views;
    for (int index = 0; index < 4; ++index) {
        views.append(new QWidget(&container));
        views.last()->resize(120, 400);
    }
    const QWidget *dragged = views.at(1);
    manager->layOutStripViews(views, [dragged](const QWidget *view) { return view == dragged; });

    // The dragged strip is not moved but keeps its place: the one after it goes to 240, not to
    // 120, so nothing slides under the drag.
    const QList<std::pair<QWidget *, QPointF>> moves = {
        {views.at(0), {0, 0}}, {views.at(2), {240, 0}}, {views.at(3), {360, 0}}};
    EXPECT_EQ(host.moves, moves);
    // Four strips of 120 need 480, so the width rests on the minimum of 600 and may grow to the
    // screen's 1440. The height is 400 in all three sizes, which fixes it.
    EXPECT_EQ(host.window, QList<QSizeF>({{600, 400}, {600, 400}, {1440, 400}}));
    EXPECT_EQ(host.containerSize, QSizeF(480, 500)) << "at least as high as the scroll view";
    EXPECT_EQ(host.scrollers, std::pair(true, false));

    // Stacked: the strips' height when taller than the scroll view.
    manager->setTheme(1);
    host.moves.clear();
    host.scrollHeight = 100;
    for (QWidget *view : views)
        view->resize(500, 60);
    // An empty predicate means that no strip is being dragged, so all four are moved. They stack
    // to 4 * 60 = 240, above the scroll view's 100, and the last starts at 3 * 60 = 180.
    manager->layOutStripViews(views, {});
    EXPECT_EQ(host.moves.size(), 4);
    EXPECT_EQ(host.moves.last().second, QPointF(0, 180));
    EXPECT_EQ(host.containerSize, QSizeF(500, 240));
    EXPECT_EQ(host.scrollers, std::pair(false, true));
    EXPECT_EQ(host.flipped, true);
}

// A scroll bar 15 high (or wide) that shows when the strips overflow the window takes
// its room beside them; one that does not show takes none.
TEST_F(LayoutManagerTest, AScrollBarThatShowsGetsRoomBesideTheStrips)
{
    // Sixteen strips of 120 need 1920, more than the screen's 1440, so a bar shows below them and
    // the height becomes 400 + 15. Twenty thin strips need 1200 of 900, so the bar stands beside
    // them and the width becomes 500 + 15. Where the strips fit, no size contains the 15.
    const struct
    {
        const char *name;
        int theme;
        QSizeF strip;
        int count;
        QList<QSizeF> window; // size, minimum, maximum
    } cases[] = {
        {"classicFits", 0, {120, 400}, 4, {{600, 400}, {600, 400}, {1440, 400}}},
        {"classicOverflows", 0, {120, 400}, 16, {{1440, 415}, {600, 415}, {1440, 415}}},
        {"thinFits", 3, {500, 60}, 3, {{500, 300}, {500, 300}, {500, 900}}},
        {"thinOverflows", 3, {500, 60}, 20, {{515, 900}, {515, 300}, {515, 900}}},
    };
    host.scroller = 15;
    QWidget container;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto manager = makeManager();
        manager->setTheme(c.theme);
        QList<QWidget *> views;
        for (int index = 0; index < c.count; ++index) {
            views.append(new QWidget(&container));
            views.last()->resize(c.strip.toSize());
        }
        manager->layOutStripViews(views, {});
        EXPECT_EQ(host.window, c.window);
        qDeleteAll(views);
    }

    // The box layout wraps its rows inside the vertical bar's room.
    const auto manager = makeManager();
    manager->setTheme(2);
    // Taking the bar's 15 from 515 leaves 500, room for exactly five strips of 100.
    host.content = QSizeF(515, 700);
    manager->reset();
    QPointF sixth;
    for (int index = 0; index < 6; ++index)
        sixth = manager->getNextPointFor(QSizeF(100, 80));
    EXPECT_EQ(sixth, QPointF(0, 80));
}

// The control window goes from one layout's size to the next in one step, whatever
// the old and new limits: no stop at a limit on the way.
TEST(ControlPanelHostTest, TheWindowTakesEachNewSizeInOneStep)
{
    ControlPanelHost window; // the strip area as the whole window
    window.resize(420, 320);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QList<QSize> sizes;
    ResizeRecorder recorder(sizes);
    // Installed once the window is on screen, so the sizes from its first resize and from showing
    // it are not in the list.
    window.installEventFilter(&recorder);

    // Each pass starts from the size and limits of the one before. In the second, applying the new
    // limits on their own would squeeze 720 by 466 to 560 by 466, a stop on the way to 560 by 504.
    const struct
    {
        QSize size, minimum, maximum;
    } passes[] = {
        {{720, 466}, {600, 466}, {1440, 466}}, // the first build, classic: taller and wider
        {{560, 504}, {560, 300}, {560, 900}},  // horizontal: narrower and taller than the old maximum
        {{600, 410}, {600, 410}, {1440, 410}}, // classic again: wider than the old maximum, lower than the old minimum
    };
    for (const auto &pass : passes) {
        sizes.clear();
        window.setWindowContentSize(pass.size, pass.minimum, pass.maximum);
        // A stop on the way would come before the new size.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !sizes.isEmpty() && sizes.last() == pass.size; }, 5000));
        // Comparing the whole list, not just its last entry, is what catches a size in between.
        EXPECT_EQ(sizes, QList<QSize>{pass.size});
        EXPECT_EQ(window.size(), pass.size);
        EXPECT_EQ(window.minimumSize(), pass.minimum);
        EXPECT_EQ(window.maximumSize(), pass.maximum);
    }
}

} // namespace
