// The control window's bar at the narrowest width of each layout: every control whole
// and hit where it is drawn, the controls without room offered in the overflow menu.
#include "app/ApplicationShell.h"
#include "app/ControlWindow.h"
#include "app/MainInterface.h"
#include "app/NavigationBar.h"
#include "foundation/UserDefaults.h"
#include "panel/ControlStripView.h"
#include "panel/LampControlStrip.h"
#include "panel/LayoutManager.h"
#include "panel/LayoutTheme.h"
#include "panel/ManualController.h"
#include "panel/StripTemplates.h"
#include "tests/app/SimulatedLampSettings.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Runs the real main interface against two simulated lamps and checks its navigation bar in each
// layout. SetUp seeds the lamps into a temporary settings file, starts the interface on it, and
// waits until both strips exist and the window is exposed. The test then switches layout, shrinks
// the window to its minimum, and works the controls with real mouse clicks or through the overflow
// menu. The helper methods read the bar afresh at each call, because a click or a resize can
// change what shows.
class NavigationBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QCoreApplication::setApplicationName(u"Glowmere"_s);
        ASSERT_TRUE(config.isValid());
        ASSERT_TRUE(sim.start());
        const QString settingsFile = config.filePath(u"Glowmere/Glowmere.plist"_s);
        QString error;
        // The lamps go into the file before UserDefaults is constructed on it, so the interface
        // starts with them already known.
        ASSERT_TRUE(AppTest::seedSimulatedLamps(sim, 2, settingsFile, &error)) << error.toStdString();
        defaults = std::make_unique<UserDefaults>(settingsFile);
        glowmere = std::make_unique<MainInterface>(*defaults, MainInterface::engineOptionsFrom(*defaults));
        glowmere->start();
        // An empty terminate hook keeps a quit request in the shell from ending the test process.
        glowmere->shell().setTerminate([] {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return glowmere->controller().collection().size() == 2; }, 20000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&glowmere->window()));
    }

    // The bar's controls that show, each with its place in the bar.
    QList<std::pair<QAbstractButton *, QRect>> shownControls() const
    {
        NavigationBar &bar = glowmere->navigationBar();
        QList<std::pair<QAbstractButton *, QRect>> shown;
        // The search is recursive, so a control may sit in a nested widget; mapTo turns its origin
        // into the bar's coordinates, which makes all the rectangles comparable.
        for (QAbstractButton *control : bar.findChildren<QAbstractButton *>()) {
            if (control->isVisibleTo(&bar))
                shown.append({control, QRect(control->mapTo(&bar, QPoint(0, 0)), control->size())});
        }
        return shown;
    }

    // The list index equals the category number, so a caller can flip one entry and compare the
    // whole list.
    QList<bool> toggleStates() const
    {
        QList<bool> states;
        for (int category = 0; category < ManualController::CategoryCount; ++category)
            states.append(glowmere->navigationBar().toggle(ManualController::Category(category))->isChecked());
        return states;
    }

    // Members are destroyed in reverse order: the interface goes before the defaults it was given
    // by reference, and the temporary directory goes last.
    QTemporaryDir config;
    LampSimulator sim;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<MainInterface> glowmere;
};

TEST_F(NavigationBarTest, AtEachLayoutsNarrowestWidthEveryControlIsWholeAndHitWhereItIsDrawn)
{
    NavigationBar &bar = glowmere->navigationBar();
    ControlWindow &window = glowmere->window();
    for (const LayoutTheme theme : layoutThemesInOrder) {
        SCOPED_TRACE(layoutThemeTitle(theme).toStdString());
        // Each layout starts from the same toggle states, whatever the clicks in the previous
        // layout left behind.
        glowmere->controller().showOnlyLamps();
        // The layout buttons carry the theme's numeric value as their id in the button group.
        bar.layoutControl()->button(int(theme))->click();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // The switch counts as done when the first strip's view bears the new template's
                // name; the empty check guards first() while there are no strips.
                const auto &strips = glowmere->controller().collection();
                return !strips.isEmpty()
                       && strips.first()->getControlStripView()->objectName() == stripTemplateName(theme);
            },
            5000));
        // The minimum size is read after the switch, as it may differ between layouts. The resize
        // may take effect later, hence the wait on the bar's width.
        window.resize(window.minimumSize());
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar.width() == window.minimumWidth(); }, 5000))
            << "the bar is " << bar.width() << " wide in a window of at least " << window.minimumWidth();

        // Whole, and over no other control.
        const auto shown = shownControls();
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const auto &[control, place] = shown.at(i);
            EXPECT_TRUE(bar.rect().contains(place)) << control->text().toStdString() << " is cut off";
            // Starting at i + 1 tests each pair once. Neighbours may touch: a control at x 0 with
            // width 10 does not intersect one at x 10.
            for (qsizetype j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(place.intersects(shown.at(j).second))
                    << control->text().toStdString() << " lies over " << shown.at(j).first->text().toStdString();
        }

        // A click at a toggle's middle switches that toggle and no other; a toggle without
        // room is switched from the overflow menu. (The lamps toggle last: while it is the
        // only one on, the panel keeps it on.)
        for (int category = ManualController::CategoryCount - 1; category >= 0; --category) {
            QToolButton *toggle = bar.toggle(ManualController::Category(category));
            SCOPED_TRACE(toggle->text().toStdString());
            // The states are read just before the action and one is flipped, so the comparison
            // fails both when the toggle misses the click and when another one reacts.
            QList<bool> wanted = toggleStates();
            wanted[category] = !wanted[category];
            if (toggle->isVisibleTo(&bar)) {
                // The click goes to the native window in window coordinates, so Qt itself finds
                // the widget under the point; clicking the toggle directly would not reveal a
                // control lying over it.
                const QPoint middle = toggle->mapTo(&window, toggle->rect().center());
                QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, middle);
            } else {
                ASSERT_TRUE(bar.overflowButton()->isVisibleTo(&bar));
                // Emitting the signal by hand lets the menu prepare its entries without opening a
                // popup.
                Q_EMIT bar.overflowMenu()->aboutToShow();
                QAction *entry = nullptr;
                for (QAction *action : bar.overflowMenu()->actions())
                    if (action->text() == toggle->text())
                        entry = action;
                ASSERT_NE(entry, nullptr) << "neither in the bar nor in its overflow menu";
                entry->trigger();
            }
            EXPECT_EQ(toggleStates(), wanted);
        }

        // Every other control is in the bar or in the overflow menu.
        Q_EMIT bar.overflowMenu()->aboutToShow();
        // The menu is prepared again because the clicks above changed the toggles.
        QStringList offered;
        for (const QAction *action : bar.overflowMenu()->actions())
            offered.append(action->text());
        for (QAbstractButton *layoutButton : bar.layoutControl()->buttons())
            EXPECT_TRUE(layoutButton->isVisibleTo(&bar) || offered.contains(layoutButton->text()))
                << layoutButton->text().toStdString();
        EXPECT_TRUE(bar.listenButton()->isVisibleTo(&bar) || offered.contains(bar.listenButton()->text()));
    }
}

} // namespace
