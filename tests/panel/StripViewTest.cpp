// The strip view and the strip container: dragging a strip by its handle only, the
// drag reports in order, double clicks, the band drawn behind the controls, and the
// container's bottom-up and top-down placing of strip views, animated or at once;
// and the strip's name label, which shortens a long name.
#include "panel/ControlStripView.h"
#include "panel/StripContainer.h"
#include "panel/StripNameLabel.h"
#include "panel/StripTemplates.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QTest>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace {

class RecordingTarget final : public QObject, public StripViewTarget
{
public:
    void viewDidBeginDragging() override { reports.append(u"begin"_s); }
    void viewDidMoveTo(QPointF mouse) override
    {
        reports.append(u"move"_s);
        moves.append(mouse);
    }
    void viewDidFinishDragging() override { reports.append(u"finish"_s); }
    void doubleClick(ControlStripView *view) override
    {
        reports.append(u"double"_s);
        doubleClicked = view;
    }

    QStringList reports;
    QList<QPointF> moves;
    ControlStripView *doubleClicked = nullptr;
};

// A strip view in a shown container window: a handle across the top (tag 13) and a
// label below it, the view's origin at (40, 30) in the container.
class StripDragTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        container.setRBFlipped(true);
        container.setMoveMilliseconds(0);
        container.setContainerSize({400, 300});
        view = new ControlStripView;
        view->resize(120, 200);
        auto *handle = new QWidget(view);
        handle->setGeometry(10, 0, 100, 20);
        handle->setProperty("tag", int(StripTag::DragHandle));
        auto *label = new QLabel(u"Lamp"_s, view);
        label->setGeometry(10, 40, 100, 20);
        label->setProperty("tag", int(StripTag::Label));
        view->setTarget(&target);
        container.addStripView(view);
        container.moveStripView(view, {40, 30});
        container.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
        window = container.windowHandle();
    }

    void press(QPoint at) { QTest::mousePress(window, Qt::LeftButton, {}, at); }
    void moveTo(QPoint at) { QTest::mouseMove(window, at); }
    void release(QPoint at) { QTest::mouseRelease(window, Qt::LeftButton, {}, at); }

    StripContainer container;
    ControlStripView *view = nullptr;
    RecordingTarget target;
    QWindow *window = nullptr;
};

} // namespace

TEST_F(StripDragTest, ADragStartsOnlyFromTheHandleAndThenFollowsTheMouse)
{
    // A press on the label, then a drag that stays off the handle: nothing moves.
    press({60, 80});
    moveTo({90, 120});
    moveTo({300, 60});
    release({300, 60});
    EXPECT_TRUE(target.reports.isEmpty());
    EXPECT_EQ(view->pos(), QPoint(40, 30));
    EXPECT_FALSE(view->isBeingDragged());

    // A press on the handle: the view follows the mouse, also once it has left the
    // handle, and one finish comes with the release.
    press({60, 40});
    moveTo({70, 45});
    EXPECT_TRUE(view->isBeingDragged());
    EXPECT_EQ(view->pos(), QPoint(50, 35));
    moveTo({170, 245});
    EXPECT_EQ(view->pos(), QPoint(150, 235));
    EXPECT_EQ(view->lastDragLocation(), QPointF(170, 245));
    release({170, 245});

    EXPECT_EQ(target.reports, (QStringList{u"begin"_s, u"move"_s, u"move"_s, u"finish"_s}));
    EXPECT_EQ(target.moves, (QList<QPointF>{{70, 45}, {170, 245}}));
    EXPECT_FALSE(view->isBeingDragged());
    EXPECT_EQ(view->pos(), QPoint(150, 235));
}

TEST_F(StripDragTest, ADoubleClickIsReportedOnceAndDragsNothing)
{
    QTest::mouseDClick(window, Qt::LeftButton, {}, {60, 40});
    EXPECT_EQ(target.reports, QStringList{u"double"_s});
    EXPECT_EQ(target.doubleClicked, view);
    EXPECT_EQ(view->pos(), QPoint(40, 30));
}

TEST_F(StripDragTest, AStripThatGoesAwayMidDragTakesNoReport)
{
    press({60, 40});
    moveTo({70, 40});
    {
        // The target is deleted: the drag goes on without reports.
        auto *other = new RecordingTarget;
        view->setTarget(other);
        delete other;
    }
    moveTo({90, 40});
    release({90, 40});
    EXPECT_EQ(view->pos(), QPoint(70, 30));
    EXPECT_FALSE(view->isBeingDragged());
    EXPECT_EQ(target.reports, (QStringList{u"begin"_s, u"move"_s}));
}

TEST_F(StripDragTest, AViewTakenOutMidDragEndsItsDrag)
{
    press({60, 40});
    moveTo({70, 40});
    ASSERT_TRUE(view->isBeingDragged());

    // A rebuild takes the view out and puts it back: the layout may place it again,
    // and a new drag begins afresh.
    const QList<QWidget *> taken = container.takeStripViews();
    EXPECT_FALSE(view->isBeingDragged());
    for (QWidget *strip : taken)
        container.addStripView(strip);
    release({70, 40});
    EXPECT_EQ(target.reports, (QStringList{u"begin"_s, u"move"_s}));

    press({60, 40});
    moveTo({65, 40});
    release({65, 40});
    EXPECT_EQ(target.reports, (QStringList{u"begin"_s, u"move"_s, u"begin"_s, u"move"_s, u"finish"_s}));
}

TEST_F(StripDragTest, ADraggedStripSlidesOverItsNeighbours)
{
    // A neighbour added after the view lies above it until the drag begins.
    auto *neighbour = new ControlStripView;
    neighbour->resize(120, 200);
    container.addStripView(neighbour);
    container.moveStripView(neighbour, {160, 30});
    const auto stackIndex = [&](const QWidget *child) { return container.children().indexOf(child); };
    ASSERT_LT(stackIndex(view), stackIndex(neighbour));
    press({60, 40});
    moveTo({70, 40});
    moveTo({200, 40});
    EXPECT_GT(stackIndex(view), stackIndex(neighbour)) << "the dragged strip is under its neighbour";
    EXPECT_EQ(container.childAt(QPoint(200, 100)), view);
    release({200, 40});
}

TEST_F(StripDragTest, APressAfterALostReleaseEndsTheOldDragFirst)
{
    press({60, 40});
    moveTo({70, 40});
    // The release went elsewhere (a pop-up took the mouse); the next press comes.
    press({75, 40});
    EXPECT_FALSE(view->isBeingDragged());
    EXPECT_EQ(target.reports, (QStringList{u"begin"_s, u"move"_s, u"finish"_s}));
    release({75, 40});
    EXPECT_EQ(target.reports.size(), 3);
}

TEST(StripContainerTest, OriginsRunBottomUpUnlessFlipped)
{
    StripContainer container;
    container.setMoveMilliseconds(0);
    container.setContainerSize({300, 500});
    auto *view = stripTemplateNamed(u"SingleControl"_s);
    ASSERT_TRUE(view);
    container.addStripView(view);
    const int height = view->height();

    // Not flipped: origin y = 0 is the bottom edge, and stays it when the container
    // grows. The handle, at the top of the strip as drawn, is found there.
    container.setRBFlipped(false);
    EXPECT_FALSE(container.isFlipped());
    container.moveStripView(view, {20, 0});
    EXPECT_EQ(view->pos(), QPoint(20, 500 - height));
    container.setContainerSize({300, 700});
    EXPECT_EQ(view->pos(), QPoint(20, 700 - height));
    EXPECT_EQ(container.originOf(view), QPointF(20, 0));
    const QRectF handle = view->handleFrameInParent();
    EXPECT_FALSE(handle.isEmpty());
    EXPECT_GE(handle.top(), 700 - height);
    EXPECT_LT(handle.bottom(), 700 - height + height / 4);

    // Flipped: origins are widget positions.
    container.setRBFlipped(true);
    container.moveStripView(view, {20, 10});
    EXPECT_EQ(view->pos(), QPoint(20, 10));
    container.setContainerSize({300, 400});
    EXPECT_EQ(view->pos(), QPoint(20, 10));
    EXPECT_EQ(container.originOf(view), QPointF(20, 10));
}

TEST(StripContainerTest, MovesAreAnimatedRetargetedAndEndedByADrag)
{
    StripContainer container;
    container.setRBFlipped(true);
    container.setContainerSize({600, 600});
    auto *view = new ControlStripView;
    view->resize(100, 100);
    container.addStripView(view);
    container.setMoveMilliseconds(0);
    container.moveStripView(view, {0, 0});
    container.setMoveMilliseconds(100);

    container.moveStripView(view, {300, 0});
    EXPECT_EQ(view->pos(), QPoint(0, 0)) << "an animated move is not done at once";
    container.moveStripView(view, {200, 100});
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->pos() == QPoint(200, 100); }, 2000));
    // The finished animation goes at the next turn of the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->findChildren<QObject *>().isEmpty(); }, 2000))
        << "a finished move leaves nothing behind";

    // A move under way ends where the view stands.
    container.moveStripView(view, {0, 0});
    StripContainer::stopMoving(view);
    const QPoint stopped = view->pos();
    QTest::qWait(150); // past the move's time: the view stays
    EXPECT_EQ(view->pos(), stopped);
}

TEST(StripContainerTest, ANewViewShowsOnlyOncePlacedAndGoesToItsPlaceAtOnce)
{
    StripContainer container; // moves animated, as in the window
    container.setRBFlipped(true);
    container.setContainerSize({600, 600});
    container.show();
    auto *view = new ControlStripView;
    view->resize(100, 100);
    container.addStripView(view);
    EXPECT_TRUE(view->isHidden()) << "shown before it has a place";

    container.moveStripView(view, {300, 200});
    EXPECT_FALSE(view->isHidden());
    EXPECT_EQ(view->pos(), QPoint(300, 200)) << "a new view glides in from the corner";
    container.moveStripView(view, {0, 200});
    EXPECT_EQ(view->pos(), QPoint(300, 200)) << "a placed view moves animated";

    // Taken off show and back: shown at once, where it was.
    StripContainer::stopMoving(view);
    static_cast<void>(container.takeStripViews());
    container.addStripView(view);
    EXPECT_FALSE(view->isHidden());
}

TEST(StripContainerTest, TakingTheViewsEmptiesTheContainer)
{
    StripContainer container;
    auto *first = new ControlStripView;
    auto *second = new ControlStripView;
    container.addStripView(first);
    container.addStripView(second);
    EXPECT_EQ(container.stripViews(), (QList<QWidget *>{first, second}));

    const QList<QWidget *> taken = container.takeStripViews();
    EXPECT_EQ(taken, (QList<QWidget *>{first, second}));
    EXPECT_TRUE(container.stripViews().isEmpty());
    for (QWidget *view : taken) {
        EXPECT_EQ(view->parentWidget(), &container); // set aside, not moved out
        EXPECT_TRUE(view->isHidden());
    }
    // Shown again, a view takes its place at the end; a deleted one is simply gone.
    container.addStripView(second);
    delete first;
    EXPECT_EQ(container.stripViews(), (QList<QWidget *>{second}));
}

TEST(ControlStripViewTest, DrawsItsBandInsideASeparatorInBothAppearances)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QPalette palette;
        palette.setColor(QPalette::Window, dark ? QColor(40, 40, 40) : QColor(236, 236, 236));
        palette.setColor(QPalette::Base, dark ? QColor(28, 28, 28) : QColor(255, 255, 255));
        const QColor band = dark ? QColor(28, 28, 28) : QColor(232, 232, 232);
        EXPECT_EQ(ControlStripView::bandColour(palette).rgb(), band.rgb());

        ControlStripView view;
        view.setPalette(palette);
        view.resize(50, 40);
        QImage image(view.size(), QImage::Format_ARGB32);
        image.fill(Qt::magenta);
        view.render(&image, {}, {}, QWidget::DrawChildren);
        EXPECT_EQ(image.pixelColor(1, 1).rgb(), band.rgb());
        EXPECT_EQ(image.pixelColor(49, 39).rgb(), band.rgb());
        EXPECT_EQ(image.pixelColor(25, 20).rgb(), band.rgb());
        // The left column and the top row are left to what lies behind the strip.
        EXPECT_EQ(image.pixelColor(0, 20), QColor(Qt::magenta));
        EXPECT_EQ(image.pixelColor(25, 0), QColor(Qt::magenta));
    }
}

TEST(ControlStripViewTest, ACheckBoxStandsOutFromTheBandAfterEveryPaletteChange)
{
    ControlStripView view;
    auto *box = new QCheckBox(&view);
    QPalette light;
    light.setColor(QPalette::Window, QColor(236, 236, 236));
    light.setColor(QPalette::Base, QColor(255, 255, 255));
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::Base, QColor(28, 28, 28));
    dark.setColor(QPalette::Button, QColor(70, 70, 70));

    view.setPalette(dark);
    view.ensurePolished();
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(70, 70, 70));
    view.setPalette(light);
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(255, 255, 255));
    view.setPalette(dark);
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(70, 70, 70));
}

TEST(StripNameLabelTest, ALongNameIsShortenedToFitAndKeptWhole)
{
    StripNameLabel label;
    label.resize(80, 20);
    const QString longName = u"Living room ceiling lamp by the window"_s;
    const struct
    {
        QString name;
        bool shortened;
    } cases[] = {{u"Desk"_s, false}, {u""_s, false}, {longName, true}}; // the tool tip shows last
    for (const auto &c : cases) {
        label.setText(c.name);
        EXPECT_EQ(label.text(), c.name);
        const QString shown = label.shownText();
        EXPECT_LE(label.fontMetrics().horizontalAdvance(shown), 80) << shown.toStdString();
        // Only a shortened name shows itself whole as the tool tip.
        QHelpEvent help(QEvent::ToolTip, {10, 10}, label.mapToGlobal(QPoint(10, 10)));
        QCoreApplication::sendEvent(&label, &help);
        EXPECT_EQ(QToolTip::text(), c.shortened ? c.name : QString());
        if (c.shortened) {
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(c.name.startsWith(shown.chopped(1))) << shown.toStdString();
        } else {
            EXPECT_EQ(shown, c.name);
        }
    }
}
