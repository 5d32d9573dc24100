// The control window on a real X server, in each layout: a shot of it is not blank.
#include "tests/panel/PanelFixture.h"

#include <QImage>
#include <QSet>

using namespace PanelTest;
using namespace Qt::StringLiterals;

namespace {

using PanelScreenshotTest = PanelFixture;

TEST_F(PanelScreenshotTest, EachLayoutDrawsItsStrips)
{
    ASSERT_TRUE(addLampsAndWait(SimFleet::makeLamps(3, 1, 8)));
    showOnly({ManualController::Lamps, ManualController::All});
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    for (int theme = 0; theme < 4; ++theme) {
        SCOPED_TRACE(theme);
        layout->setTheme(theme);
        controller->refreshSetUpUsingRecycling(false);
        QTest::qWait(100); // the strips glide to their places
        const QImage shot = window->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2)
                colours.insert(shot.pixel(x, y));
        // A blank window is one colour; strips with their wells, sliders and text are many.
        EXPECT_GT(colours.size(), 20) << "layout " << theme << " looks blank";
        const QWidget *first = controller->collection().first()->getControlStripView();
        EXPECT_TRUE(first->isVisible());
        EXPECT_TRUE(window->rect().intersects(QRect(first->mapTo(window.get(), QPoint()), first->size())));
    }
}

} // namespace
