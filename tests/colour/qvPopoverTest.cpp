// The pop-over look-alike: where it goes beside a view, its fixed size, and closing
// when another window becomes active, as its delegate allows.
#include "colour/qvPopover.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the owner of a pop-over: it notes each request to close and replies with whatever
// the test has put into answer.
class RecordingDelegate final : public QObject, public qvPopoverDelegate
{
public:
    bool popoverShouldClose(qvPopover *popover) override
    {
        asked.append(popover);
        return answer;
    }
    QList<qvPopover *> asked;
    bool answer = true;
};

struct PopoverFixture : ::testing::Test {
    PopoverFixture()
    {
        host.setGeometry(200, 150, 400, 300);
        view = new QWidget(&host);
        view->setGeometry(30, 40, 100, 50);
        host.show();
        // The label has no parent because the pop-over takes it over.
        popover.setContentView(new QLabel(u"content"_s));
        popover.setContentSize({120, 80});
        popover.setDelegate(&delegate);
    }
    bool showBesideView()
    {
        popover.showRelativeToRectOfViewPreferredEdge({}, view, Qt::BottomEdge);
        // Closing is set off by losing activation, so the pop-over has to be active before another
        // window can take that from it.
        return QTest::qWaitForWindowActive(popover.window(), 2000);
    }
    void activate(QWidget &window)
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 2000));
        // Gives the pop-over the chance to react to the change of active window before a test
        // looks at it.
        QCoreApplication::processEvents();
    }

    QWidget host;
    QWidget *view;
    RecordingDelegate delegate;
    // Declared last and so destroyed first, while its delegate and the view it was shown beside
    // still exist.
    qvPopover popover;
};

// The y of the point is the bottom edge, so 400 less the height of 80 gives 320. The result may be
// negative; it is not held within the screen.
TEST(qvPopoverPlacement, BottomLeftCornerAtTheGivenPoint)
{
    EXPECT_EQ(qvPopover::placement({500, 400}, {120, 80}), QPoint(500, 320));
    EXPECT_EQ(qvPopover::placement({0, 0}, {10, 10}), QPoint(0, -10));
}

TEST_F(PopoverFixture, ShowsBesideTheViewAtItsBottomRightCornerAndBecomesActive)
{
    // Neither the rectangle nor the edge moves it.
    for (const Qt::Edge edge : {Qt::TopEdge, Qt::LeftEdge}) {
        popover.showRelativeToRectOfViewPreferredEdge(QRectF(5, 5, 2, 2), view, edge);
        QCoreApplication::processEvents();
        const QRect frame = popover.window()->frameGeometry();
        // Adds the height to the top, because QRect::bottom() would be one pixel short. (100, 50)
        // is the view's size and so its bottom right corner.
        EXPECT_EQ(frame.topLeft() + QPoint(0, frame.height()), view->mapToGlobal(QPoint(100, 50)));
        EXPECT_EQ(popover.window()->size(), QSize(120, 80));
        EXPECT_TRUE(popover.isShown());
        EXPECT_TRUE(QTest::qWaitForWindowActive(popover.window(), 2000));
        popover.close();
        EXPECT_FALSE(popover.isShown());
    }
    EXPECT_TRUE(delegate.asked.isEmpty()); // close() asks nobody
}

TEST_F(PopoverFixture, ClosesWhenAnotherWindowBecomesActiveAskingItsDelegate)
{
    ASSERT_TRUE(showBesideView());
    activate(host);
    EXPECT_EQ(delegate.asked, QList<qvPopover *>{&popover});
    EXPECT_FALSE(popover.isShown());

    // A no keeps it open.
    delegate.answer = false;
    ASSERT_TRUE(showBesideView());
    activate(host);
    // One request from each of the two activations: the refusal was asked for once and not
    // repeated.
    EXPECT_EQ(delegate.asked.size(), 2);
    EXPECT_TRUE(popover.isShown());
    // Unlike close(), performClose() asks the delegate and obeys its answer.
    popover.performClose();
    EXPECT_TRUE(popover.isShown());
    delegate.answer = true;
    popover.performClose();
    EXPECT_FALSE(popover.isShown());
}

TEST_F(PopoverFixture, KeepsItsSizeContentAndWindowKind)
{
    QWidget *window = popover.window();
    window->resize(500, 500);
    // The size is fixed at the content size, so the window cannot be resized from outside.
    EXPECT_EQ(window->size(), QSize(120, 80));

    auto *replacement = new QLabel(u"other"_s);
    // A QPointer turns null when its widget is deleted, which shows that the old content goes as
    // soon as it is replaced.
    QPointer<QWidget> first = popover.contentView();
    popover.setContentView(replacement);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(replacement->window(), window);

    const Qt::WindowFlags before = window->windowFlags();
    popover.setAnimates(false);
    EXPECT_EQ(window->windowFlags(), before);
    popover.setAnimates(true);
    EXPECT_EQ(window->windowType(), Qt::Tool);
}

} // namespace
