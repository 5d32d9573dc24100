// Listening mode on a fake clock: the countdown, Skip, Cancel, starting again, the
// listen button and menu items; and the level window's arithmetic.
#include "app/ControlWindow.h"
#include "app/MainInterface.h"
#include "app/NavigationBar.h"
#include "foundation/UserDefaults.h"
#include "listening/LevelIndicator.h"
#include "listening/ListeningMode.h"
#include "listening/SettingsWindowController.h"
#include "platform/MicListener.h"
#include "tests/support/FakeTicker.h"
#include "tests/support/GeneratedAudioCapture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Drives a listening mode through its listen button, menu slots and countdown panel, and reads the
// outcome from a capture that counts its starts and stops. Time passes only where a test advances
// the fake clock, so a minute's countdown runs at once and can be stopped between two ticks. The
// fixture's tests share one path: start, let time pass or press a panel button, then look at the
// panel, the button and the counts. The level window's tests work without the fixture, feeding
// levels by direct call or through a listener. The last test repeats the main steps on the
// assembled application, through its real menus.
struct ListeningFixture : ::testing::Test {
    ListeningFixture()
    {
        auto ownedCapture = std::make_unique<GeneratedAudioCapture>(audioFormat(48000, 1, QAudioFormat::Int16), false);
        // The plain pointer is taken before the move, which leaves ownedCapture empty; it is how
        // the tests read the counts afterwards.
        capture = ownedCapture.get();
        listener = std::make_unique<MicListener>(std::move(ownedCapture));
        // A tool button is not checkable by default, and without this click() would never change
        // isChecked().
        button.setCheckable(true);
        auto ownedTicker = std::make_unique<FakeTicker>();
        clock = ownedTicker.get();
        mode = std::make_unique<ListeningMode>(&button, listener.get(), std::move(ownedTicker));
    }
    ListenCountdownPanel &panel() { return mode->countdownPanel(); }
    QString text() { return panel().text()->text(); }
    // A click toggles, so the same helper starts listening when the button is off and ends it when
    // it is on.
    void clickListen() { button.click(); }

    // The order of the members matters: they are destroyed in reverse, so the mode goes first,
    // while the button and listener whose addresses it was given still exist.
    QToolButton button;
    GeneratedAudioCapture *capture;
    std::unique_ptr<MicListener> listener;
    FakeTicker *clock;
    std::unique_ptr<ListeningMode> mode;
};

TEST_F(ListeningFixture, CountsDownSixtySecondsThenStartsTheListenerOnce)
{
    clickListen();
    EXPECT_TRUE(button.isChecked());
    EXPECT_TRUE(panel().isVisible());
    EXPECT_EQ(clock->interval(), 1s);
    EXPECT_EQ(text(), u"Listening will start in 60 seconds"_s);

    // The times are steps, not totals: 999 ms, 1 s, 2 s and 59 s after the click. The first shows
    // that the number does not drop a millisecond early; the last leaves 60 - 59 = 1 second.
    const std::pair<std::chrono::milliseconds, QString> steps[] = {
        {999ms, u"Listening will start in 60 seconds"_s},
        {1ms, u"Listening will start in 59 seconds"_s},
        {1s, u"Listening will start in 58 seconds"_s},
        {57s, u"Listening will start in 1 seconds"_s},
    };
    for (const auto &[by, expected] : steps) {
        clock->advance(by);
        EXPECT_EQ(text(), expected);
        EXPECT_EQ(capture->starts, 0);
    }
    clock->advance(1s);
    EXPECT_FALSE(panel().isVisible());
    EXPECT_EQ(capture->starts, 1);
    EXPECT_TRUE(listener->isListening());
    EXPECT_TRUE(button.isChecked());
    // Two more minutes would bring a second start if the ticks went on after the count had ended.
    clock->advance(120s);
    EXPECT_EQ(capture->starts, 1);
}

// Cancel, or closing the panel's window, which counts as Cancel.
TEST_F(ListeningFixture, CancelTurnsTheButtonOffAndStartsNothing)
{
    // Both ways run on the same mode, so the second pass also shows that a cancelled countdown can
    // be started again.
    const std::pair<const char *, std::function<void()>> ways[] = {
        {"Cancel button", [this] { panel().cancelButton()->click(); }},
        {"window closed", [this] { panel().close(); }},
    };
    for (const auto &[way, cancel] : ways) {
        SCOPED_TRACE(way);
        mode->StartListenMenuItem();
        EXPECT_TRUE(button.isChecked());
        clock->advance(10s);
        cancel();
        EXPECT_FALSE(panel().isVisible());
        EXPECT_FALSE(button.isChecked());
        // 50 seconds were left at the cancel, so 120 goes well past the moment the listener would
        // have started.
        clock->advance(120s);
        EXPECT_EQ(capture->starts, 0);
    }
}

TEST_F(ListeningFixture, SkipStartsTheListenerAtOnceAndOnlyOnce)
{
    clickListen();
    clock->advance(10s);
    panel().skipButton()->click();
    EXPECT_FALSE(panel().isVisible());
    EXPECT_EQ(capture->starts, 1);
    EXPECT_TRUE(button.isChecked());
    // Passes the end of the skipped count, where a countdown still running would start the capture
    // again.
    clock->advance(120s);
    EXPECT_EQ(capture->starts, 1);
}

// A count of an earlier opening must not carry on into the next: starting again half a
// second after a cancel waits the full 60 seconds.
TEST_F(ListeningFixture, CancelThenStartAgainCountsAFullMinuteFromTheRestart)
{
    clickListen();
    // Cancelling between two ticks matters: the old count's next tick would fall at 11 s, just
    // when the restart comes. A surviving tick would make the new count reach its end early.
    clock->advance(10500ms);
    panel().cancelButton()->click();
    clock->advance(500ms);
    clickListen();
    EXPECT_EQ(text(), u"Listening will start in 60 seconds"_s);
    clock->advance(59s);
    EXPECT_EQ(text(), u"Listening will start in 1 seconds"_s);
    EXPECT_EQ(capture->starts, 0);
    clock->advance(1s);
    EXPECT_EQ(capture->starts, 1);
}

TEST_F(ListeningFixture, TurningTheButtonOffStopsTheListenerOrTheCountdown)
{
    // During the countdown: nothing starts later.
    clickListen();
    clock->advance(30s);
    // The second click unchecks the button in mid-count, which has to close the panel as well.
    clickListen();
    EXPECT_FALSE(panel().isVisible());
    clock->advance(120s);
    EXPECT_EQ(capture->starts, 0);

    // While listening, from the menu item as from the button.
    for (const bool fromMenu : {true, false}) {
        mode->StartListenMenuItem();
        panel().skipButton()->click();
        ASSERT_TRUE(listener->isListening());
        if (fromMenu)
            mode->StopListenMenuItem();
        else
            clickListen();
        EXPECT_FALSE(button.isChecked());
        EXPECT_FALSE(listener->isListening());
    }
    // One stop for each pass of the loop. The countdown turned off earlier had started no capture,
    // so it must not add a third.
    EXPECT_EQ(capture->stops, 2);
}

TEST(LevelWindow, IndicatorsFollowTheReportedLevelsAndTheSliders)
{
    SettingsWindowController window;
    LevelIndicator &sound = *window.soundIndicator();
    LevelIndicator &light = *window.sightIndicator();

    // Sound: (S + 50) / 60 × 10.
    const std::pair<double, double> soundLevels[] = {{-50.0, 0.0}, {10.0, 10.0}, {-20.0, 5.0}, {-80.0, -5.0}};
    // The scale is not clamped: -80 dB gives (-80 + 50) / 60 × 10 = -5, below the indicator's
    // zero.
    for (const auto &[decibels, shown] : soundLevels) {
        window.ambientSoundIs(decibels);
        EXPECT_DOUBLE_EQ(sound.value(), shown) << decibels;
    }

    // Sound sensitivity V: critical (V + 50) / 60 × 10, warning 0.5 below.
    const std::pair<int, double> marks[] = {{0, 50.0 / 6.0}, {-50, 0.0}, {10, 10.0}, {-20, 5.0}};
    // For V = 0 the critical mark is 50 / 60 × 10 = 8.33 and the warning 7.83. A slider clamps to
    // its range, so the rows for -50 and 10 also need the range to reach that far.
    for (const auto &[sensitivity, critical] : marks) {
        window.slSoundSensitivity()->setValue(sensitivity);
        EXPECT_DOUBLE_EQ(sound.criticalValue(), critical) << sensitivity;
        EXPECT_DOUBLE_EQ(sound.warningValue(), critical - 0.5) << sensitivity;
    }
    // Another sender moves no mark.
    window.slSoundSensitivity()->blockSignals(true);
    // With its signals blocked the slider moves to -50 unheard. Had the window read it again for
    // the other sender, the critical mark would drop to 0 instead of keeping the 5.0 of the last
    // row.
    window.slSoundSensitivity()->setValue(-50);
    window.handleControl(window.slSensitivity());
    EXPECT_DOUBLE_EQ(sound.criticalValue(), 5.0);

    // Light: the sensitivity × 7 for both marks, the level × 7 for the value; 0 greys.
    window.slSensitivity()->setValue(40);
    // The slider counts in hundredths: 40 is 0.4, and both marks stand at 2.8.
    EXPECT_DOUBLE_EQ(light.criticalValue(), 0.4 * 7);
    EXPECT_DOUBLE_EQ(light.warningValue(), 0.4 * 7);
    // The zero comes before the last level on purpose, so that 0.25 also shows the indicator
    // enabled again after greying.
    const double lightLevels[] = {0.5, 1.0, 0.0, 0.25};
    for (const double level : lightLevels) {
        window.ambientLightIs(level);
        EXPECT_EQ(light.isEnabled(), level != 0.0) << level;
        if (level != 0.0) {
            EXPECT_DOUBLE_EQ(light.value(), level * 7) << level;
        }
    }
    EXPECT_DOUBLE_EQ(light.value(), 1.75);
}

TEST(LevelWindow, AReportedSoundLevelReachesTheIndicator)
{
    SettingsWindowController window;
    auto owned = std::make_unique<GeneratedAudioCapture>(audioFormat(8000, 1, QAudioFormat::Int16));
    GeneratedAudioCapture *capture = owned.get();
    MicListener listener(std::move(owned));
    QObject::connect(&listener, &MicListener::ambientSoundIs, &window, &SettingsWindowController::ambientSoundIs);
    listener.start();
    // A full-scale sine has an RMS of 0.707 of its peak, which is -3.01 dB and shows as 46.99 / 60
    // × 10 = 7.83. The tolerance of 0.01 on the scale is 0.06 dB.
    capture->device()->push(sineInt16(capture->format(), 800, 1.0)); // -3 dB
    EXPECT_NEAR(window.soundIndicator()->value(), SettingsWindowController::soundScale(-3.01), 0.01);
}

TEST(LevelIndicator, ZoneOfAValue)
{
    using Zone = LevelIndicator::Zone;
    struct Case {
        double value, warning, critical;
        Zone zone;
    };
    // A value equal to a mark already belongs to that mark's zone, and where both marks are equal
    // critical wins, as on the light indicator.
    const Case cases[] = {
        {4.0, 7.8, 8.3, Zone::Normal},   {7.8, 7.8, 8.3, Zone::Warning}, {9.0, 7.8, 8.3, Zone::Critical},
        {3.5, 3.5, 3.5, Zone::Critical}, {3.4, 3.5, 3.5, Zone::Normal},
        // Critical below warning: low values are the bad ones.
        {1.0, 5.0, 2.0, Zone::Critical}, {3.0, 5.0, 2.0, Zone::Warning}, {6.0, 5.0, 2.0, Zone::Normal},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LevelIndicator::zoneOf(c.value, c.warning, c.critical), c.zone)
            << c.value << " " << c.warning << " " << c.critical;
}

// Finds an item by the exact texts of its menu and itself, and gives null when either is missing,
// so callers assert before they trigger it.
QAction *menuItem(QMenuBar *bar, const QString &menu, const QString &item)
{
    for (const QAction *top : bar->actions()) {
        if (top->text() != menu || !top->menu())
            continue;
        for (QAction *action : top->menu()->actions())
            if (action->text() == item)
                return action;
    }
    return nullptr;
}

// The application's listen button, menu items and level window reach the listening
// mode and the sound listener.
TEST(ListeningInTheApplication, ButtonMenusAndLevelWindowAreWired)
{
    // Declared first so that it is destroyed last: the directory must outlive the defaults and the
    // application that use a file in it.
    QTemporaryDir config;
    UserDefaults defaults(config.filePath(u"Glowmere.plist"_s));
    MainInterface glowmere(defaults, MainInterface::engineOptionsFrom(defaults));
    QMenuBar *bar = glowmere.window().menuBar();
    QToolButton *listen = glowmere.navigationBar().listenButton();
    ListenCountdownPanel &panel = glowmere.listeningMode().countdownPanel();

    QAction *start = menuItem(bar, u"Listen"_s, u"Start Listening"_s);
    QAction *stop = menuItem(bar, u"Listen"_s, u"Stop Listening"_s);
    ASSERT_TRUE(start && stop);
    start->trigger();
    EXPECT_TRUE(listen->isChecked());
    EXPECT_TRUE(panel.isCounting());
    stop->trigger();
    EXPECT_FALSE(listen->isChecked());
    EXPECT_FALSE(panel.isCounting());
    listen->click();
    EXPECT_TRUE(panel.isCounting());
    listen->click();
    EXPECT_FALSE(panel.isCounting());

    SettingsWindowController &levels = glowmere.levelWindow();
    QAction *show = menuItem(bar, u"Window"_s, u"Levels"_s);
    ASSERT_TRUE(show);
    show->trigger();
    EXPECT_TRUE(levels.isVisible());
    // Emitting the listener's own signal takes the place of a microphone; -20 dB has to arrive as
    // 30 / 60 × 10 = 5.
    Q_EMIT glowmere.micListener().ambientSoundIs(-20.0);
    EXPECT_DOUBLE_EQ(levels.soundIndicator()->value(), 5.0);
    // Checked before the slider is touched: the trigger level has to match it from the start, not
    // only after the first move.
    EXPECT_EQ(glowmere.micListener().triggerLevel(), levels.slSoundSensitivity()->value());
    levels.slSoundSensitivity()->setValue(-33);
    EXPECT_EQ(glowmere.micListener().triggerLevel(), -33.0);
}

} // namespace
