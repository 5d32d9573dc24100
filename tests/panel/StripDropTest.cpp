// A strip dragged by its handle on a real X server, with the mouse as a hand moves it
// and the other strips gliding out of its way: it drops where it is let go.
#include "panel/StripContainer.h"
#include "tests/panel/PanelFixture.h"

#include <QWindow>

#include <cstdlib>

using namespace PanelTest;
using namespace Qt::StringLiterals;

namespace {

using StripDropTest = PanelFixture;

TEST_F(StripDropTest, ADraggedStripDropsWhereItIsReleased)
{
    ASSERT_TRUE(addLampsAndWait(SimFleet::makeLamps(4, 0, 0)));
    layout->setTheme(1); // strips stacked top to bottom
    host->stripContainer()->setMoveMilliseconds(StripContainer::kDefaultMoveMilliseconds); // as in the window
    controller->setUp();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QWindow *shown = window->windowHandle();
    const int stripHeight = controller->collection().first()->getControlStripView()->height();

    // Each drag takes a strip by its handle and moves it, in small steps as a hand does,
    // to the middle of the slot of another strip, waits there and lets go.
    for (const auto &[from, to] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{0, 3}, std::pair{3, 0},
                                   std::pair{2, 1}, std::pair{3, 1}}) {
        const QStringList before = shownIDs();
        const QWidget *view = controller->collection().at(from)->getControlStripView();
        const QWidget *handle = view->findChild<QWidget *>(u"dragHandle"_s);
        ASSERT_NE(handle, nullptr);
        const QPoint start = handle->mapTo(window.get(), handle->rect().center());
        const int distance = (to - from) * stripHeight;
        QTest::mousePress(shown, Qt::LeftButton, {}, start);
        for (int step = 1; step <= std::abs(distance) / 4; ++step) {
            QTest::mouseMove(shown, start + QPoint(0, distance > 0 ? 4 * step : -4 * step));
            QTest::qWait(10); // the hand's pace
        }
        QTest::qWait(StripContainer::kDefaultMoveMilliseconds + 100); // the hand rests over the slot
        QTest::mouseRelease(shown, Qt::LeftButton, {}, start + QPoint(0, distance));

        QStringList wanted = before;
        wanted.move(from, to);
        EXPECT_EQ(shownIDs().join(u' ').toStdString(), wanted.join(u' ').toStdString())
            << "dragged from " << from << " to " << to;
        // Every strip goes to its own slot, the dropped one too.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                for (int i = 0; i < 4; ++i)
                    if (controller->collection().at(i)->getControlStripView()->y() != i * stripHeight)
                        return false;
                return true;
            },
            5000));
    }
    EXPECT_EQ(defaults->arrayForKey(u"sortOrder"_s).size(), 4);
}

} // namespace
