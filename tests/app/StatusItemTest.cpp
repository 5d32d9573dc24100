/*
 * Checks the status item's menu, its icon and the way back to a closed main window. Menus are
 * compared as lists of text, before and after a rebuild, and the icon is judged pixel by pixel.
 * The last test puts the item in a whole shell and triggers its action to reopen the window.
 */
#include "app/ApplicationShell.h"
#include "app/StatusItem.h"
#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The menu as text: titles, "-" for a separator, "Title>" for a submenu.
QStringList menuShape(const QMenu *menu)
{
    QStringList shape;
    // Walks one level: a submenu shows as a title with ">" and has to be passed in itself to see
    // its entries.
    for (const QAction *action : menu->actions())
        shape << (action->isSeparator() ? u"-"_s : action->text() + (action->menu() ? u">"_s : QString()));
    return shape;
}

TEST(StatusItemTest, MenuHeadSurvivesRebuildsAndTheStripEntriesFollowIt)
{
    StatusItem item;
    const QStringList head{u"Show manual control"_s, u"-"_s, u"Presets>"_s, u"-"_s};
    EXPECT_EQ(menuShape(item.menu()), head);
    EXPECT_EQ(item.menu()->actions().at(2)->menu(), item.presetsMenu());
    EXPECT_TRUE(item.presetsMenu()->isEmpty());

    // The panel fills the presets and adds its strips; a rebuild drops the strips
    // and keeps the presets submenu with its entries.
    item.presetsMenu()->addAction(u"Turn all on"_s);
    item.menu()->addAction(u"Kitchen"_s);
    item.resetMenu();
    item.menu()->addAction(u"Hall"_s);
    EXPECT_EQ(menuShape(item.menu()), head + QStringList{u"Hall"_s});
    EXPECT_EQ(menuShape(item.presetsMenu()), QStringList{u"Turn all on"_s});

    QSignalSpy requested(&item, &StatusItem::showManualControlRequested);
    // Triggered after the rebuild, so a single signal shows that the head entry is still
    // connected, and connected once.
    item.menu()->actions().at(0)->trigger();
    EXPECT_EQ(requested.size(), 1);
}

TEST(StatusItemTest, IconIsTheBulbInOneTintOnAClearGround)
{
    const QColor tint(200, 40, 10);
    const QIcon icon = StatusItem::templateIcon(tint);
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.isMask());
    const QImage image = icon.pixmap(QSize(36, 36)).toImage().convertToFormat(QImage::Format_ARGB32);
    int clear = 0;
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Half-transparent edge pixels are left out, as their colour can be off by rounding;
            // just the fully clear and the fully opaque ones count.
            if (pixel.alpha() == 0) {
                ++clear;
            } else if (pixel.alpha() == 255) {
                ++drawn;
                EXPECT_EQ(pixel.rgb(), tint.rgb()) << x << "," << y;
            }
        }
    }
    // Of the 1296 pixels of a 36 by 36 image, more than 129 must be opaque and more than 432
    // clear, so neither a blank image nor a filled square passes.
    EXPECT_GT(drawn, 36 * 36 / 10);
    EXPECT_GT(clear, 36 * 36 / 3);
}

TEST(StatusItemTest, ChoosingShowManualControlBringsTheClosedWindowBack)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(u"Glowmere.plist"_s));
    QMainWindow window;
    ApplicationShell shell(&window, defaults);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.close();
    ASSERT_FALSE(window.isVisible());

    shell.statusItem()->showManualControlAction()->trigger();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(shell.handleReopen()); // nothing more for the platform to do
}

} // namespace
