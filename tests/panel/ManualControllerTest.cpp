// The panel build over the real engine and simulated lamps: the retry while no lamp
// answers, the strips of each category with their texts, zone strips, recycling, the
// coalesced rebuild, reported states reaching the strips, and the badge.
#include "app/StatusItem.h"
#include "foundation/Log.h"
#include "colour/RBColorWell.h"
#include "colour/SliderCell.h"
#include "colour/whitenessSliderCell.h"
#include "panel/BadgeIcon.h"
#include "panel/ControlStripView.h"
#include "panel/StripTag.h"
#include "tests/panel/PanelFixture.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>

#include <thread>

using namespace PanelTest;
using namespace Qt::StringLiterals;

namespace {

// Message types looked up in the simulator's record after a build; the test expects to find none
// of the three there.
constexpr quint16 LightSetColor = 102;
constexpr quint16 LightSetPower = 117;
constexpr quint16 DeviceSetPower = 21;

// Gives "(none)" when the strip's template has no control with that tag, so a missing control
// shows up as a readable text mismatch. The strip and its view must exist: neither is checked for
// null.
QString toolTipOf(const LampControlStrip *strip, StripTag tag)
{
    const QWidget *control = strip->getControlStripView()->controlWithTag(tag);
    return control ? control->toolTip() : u"(none)"_s;
}

// Separators become "-", so one list comparison covers the entries, their order and the grouping.
// QAction::text() keeps ampersands as stored, so an escaped name reads as "&&" here.
QStringList menuTitles(const QMenu *menu)
{
    QStringList titles;
    for (const QAction *action : menu->actions())
        titles.append(action->isSeparator() ? u"-"_s : action->text());
    return titles;
}

using ManualControllerTest = PanelFixture;

TEST_F(ManualControllerTest, RetriesWithOneTimerUntilALampAnswersThenBuildsWithoutSendingToLamps)
{
    QList<SimLampState> lamps = SimFleet::makeLamps(1, 0, 0);
    SimLampState quiet = lamps.first();
    // The lamp goes straight into the simulator instead of through addLampsAndWait(), which would
    // wait for an answer that the quirk set below holds back.
    const int index = sim.addLamp(quiet);
    ASSERT_GE(index, 0);
    SimQuirks silent;
    silent.dropReplies = true;
    ASSERT_TRUE(sim.setQuirks(index, silent));
    engine->startHeartbeat();

    // The retry is recognised by its log line on stderr, so the verbosity is set before the
    // capture starts.
    Log::setVerbosity(1);
    testing::internal::CaptureStderr();
    controller->setUp();
    // A second start meanwhile (a toggle, a layout switch) joins the one retry chain.
    controller->setUp();
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("No lights found, trying again in 1.5s"), std::string::npos);
    EXPECT_FALSE(controller->isSetUp());
    EXPECT_TRUE(controller->isRetryPending());
    // With no strips built, the menu holds its four head entries and nothing after them.
    EXPECT_EQ(menuTitles(controller->statusMenu()),
              (QStringList{u"Show manual control"_s, u"-"_s, u"Presets"_s, u"-"_s}));
    EXPECT_TRUE(buttons[ManualController::Lamps]->isChecked()) << "with no toggle on, lamps are shown";

    // Default quirks let the replies through again. From here the test only waits: the pending
    // retry has to find the lamp and build without another setUp() call.
    sim.setQuirks(index, SimQuirks());
    expected.append(quiet);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->isSetUp(); }, 15000));
    // Attempts that found no lamp are not counted, and the two setUp() calls above end in a single
    // build.
    EXPECT_EQ(controller->completedBuilds(), 1);
    EXPECT_FALSE(controller->isRetryPending());
    EXPECT_EQ(stripLabels(), QStringList{quiet.label});
    EXPECT_EQ(menuTitles(controller->statusMenu()).last(), quiet.label);
    // Two routes are checked: the simulator's record shows what reached the lamps, while log.calls
    // shows what the strips asked of the recording engine.
    for (quint16 type : {LightSetColor, LightSetPower, DeviceSetPower})
        EXPECT_TRUE(sim.received(type).isEmpty()) << "building sent message " << type;
    EXPECT_TRUE(log.calls.isEmpty()) << log.calls.join(u'\n').toStdString();
}

TEST_F(ManualControllerTest, DelayedWorkEndsWithTheController)
{
    // A retry and queued strip updates are pending when the controller goes.
    controller->setUp();
    // No lamp has been added yet, so the first attempt finds nothing and leaves a retry waiting.
    ASSERT_TRUE(controller->isRetryPending());
    ASSERT_TRUE(addLampsAndWait(SimFleet::makeLamps(2, 0, 0)));
    // Nothing in this test calls setUp() a second time, so the build waited for here has to come
    // from the retry.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->isSetUp(); }, 5000));
    controller->lampStatesChanged();
    controller->newLampsAdded();
    // No expectation follows the reset: a callback that still ran on the destroyed controller
    // would show as a crash or in a memory checker. TearDown() resets the pointer again, which
    // does nothing on an empty one.
    controller.reset();
    QTest::qWait(1700); // past the retry's and the rebuild's time: none runs on the gone controller
}

TEST_F(ManualControllerTest, BuildsAStripPerLampGroupLocationTagAndAllWithTheirTexts)
{
    // Four lamps, the last of them multizone with 8 zones; the checks on strip 3 below depend on
    // that position.
    ASSERT_TRUE(addLampsAndWait(SimFleet::makeLamps(4, 1, 8)));
    showOnly({ManualController::Lamps, ManualController::Groups, ManualController::Locations,
              ManualController::Tags, ManualController::All});
    controller->setUp();
    ASSERT_TRUE(controller->isSetUp());

    const auto groups = *engine->groupsArray();
    const auto locations = *engine->locationssArray();
    const auto tags = engine->tagsArray();
    // The tags array may be absent, which counts as no tags, whereas the groups and locations are
    // dereferenced directly and must exist by now.
    const qsizetype tagCount = tags ? tags->size() : 0;
    const QList<LampControlStrip *> &strips = controller->collection();
    // Four lamps, every group, location and tag, and one strip for all lamps. With 2 groups, 1
    // location and no tags that would be 4 + 2 + 1 + 0 + 1 = 8.
    ASSERT_EQ(strips.size(), 4 + groups.size() + locations.size() + tagCount + 1);

    // Lamps numbered by position; the other kinds from one counter; all lamps 0.
    int counter = 1;
    // With 8 strips, indexes 0 to 3 are lamps tagged 0 to 3, indexes 4 to 6 are tagged 1 to 3, and
    // index 7 is the all-lamps strip. Tags therefore repeat between kinds, and a tag alone does
    // not identify a strip.
    for (qsizetype i = 0; i < strips.size(); ++i) {
        const LampControlStrip *strip = strips.at(i);
        SCOPED_TRACE(strip->getID().toStdString());
        if (i < 4) {
            EXPECT_EQ(strip->type(), StripType::Lamp);
            EXPECT_EQ(strip->tag(), i);
            // Lamp strips stand in the order of the engine's lamp array.
            EXPECT_EQ(strip->getID(), engine->lightsArray()->at(i).toDict().string(u"id"_s));
        } else if (i + 1 < strips.size()) {
            EXPECT_EQ(strip->tag(), counter++);
        }
    }
    const LampControlStrip *all = strips.last();
    EXPECT_EQ(all->getID(), u"0"_s);
    EXPECT_EQ(all->type(), StripType::Group);
    EXPECT_EQ(all->tag(), 0);
    EXPECT_EQ(all->objectForKey(RecordKeys::labelKey).toString(), u"All"_s);

    // The multizone lamp shows its zones' drill-down and the light-strip indicator.
    const LampControlStrip *multizone = strips.at(3);
    EXPECT_EQ(multizone->objectForKey(RecordKeys::labelKey).toString(), expected.at(3).label);
    EXPECT_EQ(toolTipOf(multizone, StripTag::DrillDownButton), u"View 8 zones"_s);
    EXPECT_EQ(toolTipOf(multizone, StripTag::KindIndicator), u"Light strip"_s);
    // Plain lamps have the drill-down button in their view too, only hidden, so the test looks at
    // visibility and not at whether the control exists.
    EXPECT_FALSE(multizone->getControlStripView()->controlWithTag(StripTag::DrillDownButton)->isHidden());
    EXPECT_TRUE(strips.at(0)->getControlStripView()->controlWithTag(StripTag::DrillDownButton)->isHidden());
    // Its drill-down leads to its zones (the rebuild it starts is seen by the navigation tests).
    const QString multizoneID = multizone->getID();
    // A copy, so that the number of strips can still be compared after the rebuilds below,
    // whatever collection() holds by then.
    const QList<LampControlStrip *> beforeDrillDown = strips;
    qobject_cast<QAbstractButton *>(multizone->getControlStripView()->controlWithTag(StripTag::DrillDownButton))
        ->click();
    // The click sets the filter synchronously, so no wait is needed before reading it.
    ASSERT_TRUE(controller->navigationFilter().has_value());
    EXPECT_EQ(controller->navigationFilter()->type, static_cast<int>(StripType::Zone));
    EXPECT_EQ(controller->navigationFilter()->ID, multizoneID);
    // The filter has to go before the explicit rebuild, which would otherwise show the lamp's
    // zones instead of the full set of strips.
    controller->setNavigationFilter(std::nullopt);
    controller->refreshSetUpUsingRecycling(true);
    ASSERT_EQ(controller->collection().size(), beforeDrillDown.size());

    // Pairs each strip type with its expected indicator text and the engine's records, so that
    // groups and locations pass through the same checks.
    struct Kind {
        StripType type;
        QString indicator;
        PlistArray records;
    };
    const QList<Kind> kinds = {{StripType::Group, u"Group"_s, groups},
                               {StripType::Location, u"Location"_s, locations}};
    for (const Kind &kind : kinds) {
        for (qsizetype i = 0; i < kind.records.size(); ++i) {
            const PlistDict record = kind.records.at(i).toDict();
            // This lookup finds location strips as well as group strips.
            const LampControlStrip *strip = controller->getGroupStripWithID(record.string(u"id"_s));
            ASSERT_NE(strip, nullptr);
            EXPECT_EQ(strip->type(), kind.type);
            EXPECT_EQ(strip->objectForKey(RecordKeys::labelKey).toString(), record.string(u"label"_s));
            EXPECT_EQ(toolTipOf(strip, StripTag::KindIndicator), kind.indicator);
            // Each kind counts its own members.
            const QString recordID = record.string(u"id"_s);
            const qsizetype members = (kind.type == StripType::Group ? engine->lightsArrayForGroup(recordID)
                                                                     : engine->lightsArrayForLocation(recordID))
                                          ->size();
            EXPECT_GT(members, 0);
            EXPECT_EQ(toolTipOf(strip, StripTag::DrillDownButton), u"View %1 lamps"_s.arg(members));
            // The two lookups do not overlap: a group or location identifier finds no lamp strip,
            // and below a lamp identifier finds no group strip.
            EXPECT_EQ(controller->getStripWithID(record.string(u"id"_s)), nullptr);
        }
    }
    EXPECT_EQ(controller->getGroupStripWithID(strips.at(0)->getID()), nullptr);
    EXPECT_EQ(controller->getStripWithID(strips.at(0)->getID()), strips.at(0));
    EXPECT_EQ(controller->countLightStrips(), 4);
    // The 5 taken off are the four lamps and the all-lamps strip, so locations and tags count as
    // group strips here. Of 8 strips, 3 would be counted.
    EXPECT_EQ(controller->countGroupStrips(), static_cast<int>(strips.size() - 5));

    // The status menu: its head, then one power toggle per strip, in display order.
    QStringList titles = menuTitles(controller->statusMenu());
    EXPECT_EQ(titles.mid(0, 4), (QStringList{u"Show manual control"_s, u"-"_s, u"Presets"_s, u"-"_s}));
    EXPECT_EQ(titles.mid(4), stripLabels());
    for (const LampControlStrip *strip : strips)
        EXPECT_EQ(strip->statusBarMenuItem()->property("tag").toInt(), LampControlStrip::StatusItemToggleTag);
    EXPECT_EQ(controller->editGroupMenu()->actions().size(), groups.size());

    // A controller without toggle buttons keeps the categories itself and shows lamps.
    ManualController bare(*engine, &stripEngine, *defaults);
    bare.setUp();
    EXPECT_TRUE(bare.isCategoryOn(ManualController::Lamps));
    EXPECT_EQ(bare.countLightStrips(), 4);

    // With the groups toggle off there are no group strips, but the menus list them.
    showOnly({ManualController::Lamps});
    controller->refreshSetUpUsingRecycling(true);
    EXPECT_EQ(controller->collection().size(), 4);
    // The group menus are filled from the engine's groups and not from the strips on show, so
    // their length stays the same with the groups toggle off.
    EXPECT_EQ(controller->deleteGroupMenu()->actions().size(), groups.size());
    EXPECT_TRUE(log.calls.isEmpty()) << log.calls.join(u'\n').toStdString();
}

TEST_F(ManualControllerTest, ZoneDrillDownShowsTheLampsZonesInOrder)
{
    ASSERT_TRUE(addLampsAndWait(SimFleet::makeLamps(2, 1, 8)));
    // Index 1 is the multizone lamp, since makeLamps(2, 1, 8) puts it after the plain one.
    const QString lampID = engine->lightsArray()->at(1).toDict().string(u"id"_s);
    const bool lampOn = engine->lampWithID(lampID)->boolean(u"onoff"_s);
    // Set before the first setUp(), so the very first build already shows zones and needs no
    // category toggle.
    controller->setNavigationFilter(NavigationFilter{static_cast<int>(StripType::Zone), lampID});
    controller->setUp();
    ASSERT_TRUE(controller->isSetUp());

    const QList<LampControlStrip *> &strips = controller->collection();
    ASSERT_EQ(strips.size(), 8);
    for (int zone = 0; zone < 8; ++zone) {
        const LampControlStrip *strip = strips.at(zone);
        // A zone's identifier is the lamp's with "-" and the zone index, counted from 0, while its
        // tag counts from 1: zone 0 ends in "-0" and has tag 1, zone 7 ends in "-7" and has tag 8.
        EXPECT_EQ(strip->getID(), u"%1-%2"_s.arg(lampID).arg(zone));
        EXPECT_EQ(strip->objectForKey(RecordKeys::labelKey).toString(), u"zone %1"_s.arg(zone));
        EXPECT_EQ(strip->type(), StripType::Zone);
        EXPECT_EQ(strip->tag(), zone + 1);
        // A zone strip takes its on/off state from the whole lamp.
        EXPECT_EQ(strip->objectForKey(RecordKeys::onoffKey).toBool(), lampOn);
        // Zone strips have no entry in the status menu, so code that walks the strips must allow
        // for a null menu item.
        EXPECT_EQ(strip->statusBarMenuItem(), nullptr);
    }

    // A drill-down into a lamp the engine does not know shows nothing and does not retry.
    controller->setNavigationFilter(NavigationFilter{static_cast<int>(StripType::Zone), u"d073d5ffffff0000"_s});
    controller->refreshSetUpUsingRecycling(true);
    EXPECT_TRUE(controller->collection().isEmpty());
    EXPECT_FALSE(controller->isRetryPending());
}

TEST_F(ManualControllerTest, RecyclingKeepsStripsAndViewsAcrossRebuildsAndALayoutSwitchMakesNewOnes)
{
    ASSERT_TRUE(addLampsAndWait(SimFleet::makeLamps(3, 0, 0)));
    showOnly({ManualController::Lamps, ManualController::All});
    controller->setUp();
    const QList<LampControlStrip *> first = controller->collection();
    // The views are remembered apart from the strips, because a reused strip could still have been
    // given a new view.
    QList<ControlStripView *> views;
    for (const LampControlStrip *strip : first)
        views.append(strip->getControlStripView());

    // Two rounds, since the second reuses strips that have already been through the recycler once.
    for (int rebuild = 0; rebuild < 2; ++rebuild) {
        controller->refreshSetUpUsingRecycling(true);
        EXPECT_EQ(controller->collection(), first);
        for (qsizetype i = 0; i < first.size(); ++i) {
            EXPECT_EQ(first.at(i)->getControlStripView(), views.at(i));
            EXPECT_TRUE(first.at(i)->isActive());
        }
        // Every strip put aside was taken back. The content view's count must match as well, or
        // views from earlier builds would be piling up in it.
        EXPECT_TRUE(controller->recycler().isEmpty());
        EXPECT_EQ(controller->controlPanelContentView()->stripViews().size(), first.size());
    }
    // A strip handed in twice is kept once.
    controller->recycleStrip(first.at(0));
    controller->recycleStrip(first.at(0));
    EXPECT_EQ(controller->recycler().size(), 1);

    // Leaving the all-lamps strip out keeps it in the recycler until a rebuild without.
    showOnly({ManualController::Lamps});
    controller->refreshSetUpUsingRecycling(true);
    EXPECT_EQ(controller->recycler().size(), 1);
    // Strip 0, put into the recycler by hand above, was taken up again by this rebuild; only the
    // all-lamps strip, whose identifier is "0", is left over.
    EXPECT_EQ(controller->recycler().at(0)->getID(), u"0"_s);

    layout->setTheme(1);
    // A QPointer turns null when its object is destroyed, which a raw pointer cannot show. After
    // the rebuild without recycling, the pointers in `first` must no longer be followed.
    QPointer<LampControlStrip> old = first.at(1);
    controller->refreshSetUpUsingRecycling(false);
    EXPECT_TRUE(controller->recycler().isEmpty());
    EXPECT_TRUE(old.isNull());
    ASSERT_EQ(controller->collection().size(), 3);
    EXPECT_EQ(controller->collection().at(0)->getControlStripView()->objectName(), u"HorizontalControl"_s);
}

// Every new strip shows its lamp's colour at once: the whiteness bar runs from the lamp's
// hue, and the well carries the warmth, in every layout's template.
TEST_F(ManualControllerTest, NewStripsShowTheirLampsHueOnTheWhitenessBar)
{
    QList<SimLampState> lamps = SimFleet::makeLamps(1, 0, 0);
    // 43690 of 65535 is exactly two thirds, the value expected below from both the slider cell and
    // the colour well.
    lamps[0].hue = 43690; // blue
    lamps[0].saturation = 65535;
    lamps[0].kelvin = 4000;
    ASSERT_TRUE(addLampsAndWait(lamps));
    showOnly({ManualController::Lamps});
    for (int theme : {0, 1, 2, 3}) {
        SCOPED_TRACE(theme);
        layout->setTheme(theme);
        // Rebuilding without recycling makes the strip from the new layout's template, and no wait
        // follows, so the colour has to be there from construction and not from a later report.
        controller->refreshSetUpUsingRecycling(false);
        ASSERT_EQ(controller->collection().size(), 1);
        const ControlStripView *view = controller->collection().first()->getControlStripView();
        // The thin template has no whiteness slider.
        if (const QWidget *whiteness = view->controlWithTag(StripTag::WhitenessSlider)) {
            const auto *cell = qobject_cast<whitenessSliderCell *>(SliderCell::cellOf(whiteness));
            ASSERT_NE(cell, nullptr);
            EXPECT_NEAR(cell->saturatedHueComponent(), 2.0 / 3.0, 0.001);
        }
        // A template without a colour well skips these two checks and does not fail.
        if (const RBColorWell *well = view->colourWell()) {
            EXPECT_NEAR(well->color().hueComponent(), 2.0 / 3.0, 0.001);
            EXPECT_EQ(well->color().kelvin(), 4000);
        }
    }
}

// The zones make a strip a multizone lamp's as soon as the engine knows them, even from
// a record that lacks the lamp's state or label.
TEST_F(ManualControllerTest, AStripGainsItsZoneArrowAtTheFirstReportOfZones)
{
    ASSERT_TRUE(addLampsAndWait(SimFleet::makeLamps(1, 0, 0)));
    showOnly({ManualController::Lamps});
    controller->setUp();
    ASSERT_EQ(controller->collection().size(), 1);
    const LampControlStrip *strip = controller->collection().first();
    // The same widget is examined before and after the report, which shows that the strip is
    // updated in place and not replaced by a rebuild.
    const QWidget *arrow = strip->getControlStripView()->controlWithTag(StripTag::DrillDownButton);
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(arrow->isHidden());

    PlistDict record;
    record.insert(u"id"_s, strip->getID());
    PlistArray zones;
    // Empty dictionaries are enough, since the tooltip needs only the number of zones: eight
    // entries give "View 8 zones".
    for (int zone = 0; zone < 8; ++zone)
        zones.append(PlistDict());
    record.insert(u"zones"_s, zones);
    PlistArray reported;
    reported.append(record);
    // Handed directly to the controller, because a record with nothing but an identifier and zones
    // is the case under test.
    controller->updateLamps(reported);
    EXPECT_FALSE(arrow->isHidden());
    EXPECT_EQ(arrow->toolTip(), u"View 8 zones"_s);
    EXPECT_EQ(toolTipOf(strip, StripTag::KindIndicator), u"Light strip"_s);
}

TEST_F(ManualControllerTest, TheStripColourControlsSettingAppliesAtOnce)
{
    ASSERT_TRUE(addLampsAndWait(SimFleet::makeLamps(2, 0, 0)));
    controller->setUp();
    ASSERT_NE(controller->collection().at(0)->getColourWell(), nullptr);
    // Reads the collection afresh on each call, as the setting may replace the strips. Both the
    // strip's own well and its view's must exist for a true, so the two cannot disagree unnoticed.
    const auto wellsShown = [&] {
        QList<bool> shown;
        for (const LampControlStrip *strip : controller->collection())
            shown.append(strip->getColourWell() != nullptr && strip->getControlStripView()->colourWell() != nullptr);
        return shown;
    };
    // "Sliders only", and back: no layout switch, no other rebuild.
    defaults->setValue(u"colourPickerType"_s, 1);
    // Checked without running the event loop: the change has to take effect inside setValue().
    EXPECT_EQ(wellsShown(), (QList<bool>{false, false}));
    const int builds = controller->completedBuilds();
    defaults->setValue(u"colourPickerType"_s, 1); // unchanged: nothing to do
    EXPECT_EQ(controller->completedBuilds(), builds);
    defaults->setValue(u"colourPickerType"_s, 0);
    EXPECT_EQ(wellsShown(), (QList<bool>{true, true}));
}

TEST_F(ManualControllerTest, RebuildWaitsWhileANamingPopoverIsShown)
{
    ASSERT_TRUE(addLampsAndWait(SimFleet::makeLamps(1, 0, 0)));
    controller->setUp();
    QWidget popover;
    controller->addNamingPopover(&popover);
    popover.show();
    // The stronger request comes first on purpose: the later one, which allows recycling, must not
    // cancel the demand for new strips.
    controller->refreshSetUpUsingRecycling(false);
    controller->refreshSetUpUsingRecycling(true);
    // Still the count from setUp(): neither request has built anything while the pop-over is
    // visible.
    EXPECT_EQ(controller->completedBuilds(), 1);
    // Watched rather than compared by address: a new strip may reuse the old one's memory.
    const QPointer<LampControlStrip> before = controller->collection().at(0);
    QTest::qWait(1000); // the pop-over stays up past the postponed rebuild's time
    popover.hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->completedBuilds() == 2; }, 6000));
    QTest::qWait(200); // no second rebuild follows
    EXPECT_EQ(controller->completedBuilds(), 2) << "the two requests make one rebuild";
    // One request asked for new strips, and that is what the rebuild did.
    EXPECT_TRUE(before.isNull());
}

TEST_F(ManualControllerTest, NewLampReportsCoalesceIntoFewRebuilds)
{
    const QList<SimLampState> fleet = SimFleet::makeLamps(14, 0, 0);
    ASSERT_TRUE(addLampsAndWait(fleet.mid(0, 4)));
    // Made the delegate only once the first four lamps are known, so that their arrival starts no
    // rebuild and the count below is exactly 1.
    engine->setDelegate(controller.get());
    controller->setUp();
    ASSERT_EQ(controller->completedBuilds(), 1);

    // Reports in a burst: one rebuild, 1.5 s after the first.
    QElapsedTimer clock;
    clock.start();
    // Ten reports 50 ms apart take about 500 ms, well inside the 1.5 s delay, so one rebuild has
    // to serve them all.
    for (int i = 0; i < 10; ++i) {
        controller->newLampsAdded();
        QTest::qWait(50); // the reports' pace
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->completedBuilds() == 2; }, 4000));
    // The lower bound is 100 ms short of the delay to allow for a timer firing slightly early; the
    // upper one leaves a second for a slow machine.
    EXPECT_GE(clock.elapsed(), 1400);
    EXPECT_LE(clock.elapsed(), 2500);

    // Asked for from another thread, the rebuild runs on the controller's.
    std::thread([this] { controller->refreshSetUpOnMainThread(); }).join();
    // This thread was blocked in join() until the request returned, so the request cannot wait for
    // the rebuild, which gets its turn when the event loop runs here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->completedBuilds() == 3; }, 2000));

    // Ten lamps appearing at once through the engine.
    const int before = controller->completedBuilds();
    for (const SimLampState &lamp : fleet.mid(4)) {
        ASSERT_GE(sim.addLamp(lamp), 0);
        // Lamps added behind addLampsAndWait() must be appended to `expected` by hand, or
        // registryComplete() would compare the registry with a count of 4.
        expected.append(lamp);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return registryComplete() && controller->collection().size() == 14; }, 20000));
    QTest::qWait(1700); // past a rebuild's delay: no further rebuild
    EXPECT_EQ(controller->collection().size(), 14);
    // Ten arrivals may cost at most four rebuilds; one for each lamp would be ten.
    EXPECT_LE(controller->completedBuilds() - before, 4);
}

TEST_F(ManualControllerTest, ReportedStatesReachTheStripsExceptOneUnderEmbargo)
{
    QList<SimLampState> lamps = SimFleet::makeLamps(2, 0, 0);
    lamps[0].brightness = 65535;
    lamps[1].brightness = 65535;
    ASSERT_TRUE(addLampsAndWait(lamps));
    // registryComplete() is satisfied with one group, but this test needs both, so it waits for
    // the second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->groupsArray()->size() == 2; }, 5000));
    showOnly({ManualController::Lamps, ManualController::Groups, ManualController::All});
    // From here the engine's reports go to the controller, which passes them on to the strips.
    engine->setDelegate(controller.get());
    controller->setUp();
    LampControlStrip *free = controller->getStripWithID(EngineRoom::getIDFromMAC(lamps[0].target));
    LampControlStrip *held = controller->getStripWithID(EngineRoom::getIDFromMAC(lamps[1].target));
    ASSERT_TRUE(free && held);
    // Strips hold brightness on a scale of 0 to 255, so the lamp's full 65535 reads as 255.
    EXPECT_NEAR(free->objectForKey(RecordKeys::brightnessKey).toReal(), 255, 1);
    // The embargo is imposed before the lamps change, so no report of the new state can slip in
    // ahead of it.
    held->imposeTemporaryEmbargo();

    for (int i = 0; i < 2; ++i) {
        SimLampState changed = sim.state(i);
        // 0x8000 is 32768, and 32768 / 65535 × 255 is about 127.5, hence the wait below for a
        // value within 2 of 128.
        changed.brightness = 0x8000;
        changed.label = u"Renamed %1"_s.arg(i);
        sim.setState(i, changed);
    }
    // The label comes with a later report than the brightness.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::abs(free->objectForKey(RecordKeys::brightnessKey).toReal() - 128) < 2
                && free->objectForKey(RecordKeys::labelKey).toString() == u"Renamed 0"_s;
        },
        10000));
    // Read as soon as the free strip has both changes. Both lamps were altered together, so the
    // held strip keeping its old values is put down to the embargo.
    EXPECT_NEAR(held->objectForKey(RecordKeys::brightnessKey).toReal(), 255, 1);
    EXPECT_EQ(held->objectForKey(RecordKeys::labelKey).toString(), lamps[1].label);
    // The group strips and the all-lamps strip follow the roll-ups.
    QStringList groupIDs{u"0"_s};
    const PlistArray groups = *engine->groupsArray();
    for (qsizetype i = 0; i < groups.size(); ++i)
        groupIDs.append(groups.at(i).toDict().string(u"id"_s));
    for (const QString &groupID : groupIDs) {
        const LampControlStrip *group = controller->getGroupStripWithID(groupID);
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // The engine's figure is read again on every poll, because the roll-up may still
                // be moving while the strip catches up with it.
                return std::abs(group->objectForKey(RecordKeys::brightnessKey).toReal()
                                - engine->settingsForGroup(groupID).real(u"brightness"_s))
                    < 2;
            },
            5000))
            << groupID.toStdString();
    }
    EXPECT_TRUE(log.calls.isEmpty()) << "reports are not sent back: " << log.calls.join(u'\n').toStdString();
}

TEST_F(ManualControllerTest, BadgeCountsLitLampsAsSoonAsItIsSwitchedOn)
{
    QList<SimLampState> lamps = SimFleet::makeLamps(5, 0, 0);
    // Lamps 0 to 2 are lit and lamps 3 and 4 are dark, so the count must be 3 and not the 5 lamps
    // known.
    for (int i = 0; i < lamps.size(); ++i)
        lamps[i].power = i < 3 ? 65535 : 0;
    ASSERT_TRUE(addLampsAndWait(lamps));
    QSystemTrayIcon tray;
    controller->setStatusItem(&tray);
    EXPECT_EQ(tray.contextMenu(), controller->statusMenu());

    struct Case {
        bool badge;
        QString toolTip;
    };
    for (const Case &c : {Case{true, u"Glowmere: 3 on"_s}, Case{false, u"Glowmere"_s}}) {
        defaults->setValue(u"badgeIcon"_s, c.badge); // shown or taken away at once
        EXPECT_EQ(controller->lightsOn(), 3);
        EXPECT_EQ(tray.toolTip(), c.toolTip);
    }
    // The painted count changes the image.
    EXPECT_NE(statusItemImage(3), statusItemImage(0));
}

TEST_F(ManualControllerTest, FillsTheApplicationsStatusMenuAfterItsHead)
{
    // A lamp's name is shown as it is: no markup in the strip, no shortcut mark in the menu.
    QList<SimLampState> lamps = SimFleet::makeLamps(2, 0, 0);
    // The name holds markup and an ampersand, the two things that a label or a menu could
    // interpret instead of showing.
    lamps[0].label = u"<b>R&D</b>"_s;
    ASSERT_TRUE(addLampsAndWait(lamps));
    StatusItem item;
    controller->useStatusMenu(item.menu(), item.presetsMenu());
    // The controller asks for the reset by signal and StatusItem carries it out. Qt drops the
    // connection when the item, a local, is destroyed.
    QObject::connect(controller.get(), &ManualController::statusMenuResetRequested, &item, &StatusItem::resetMenu);
    // The second build shows that the menu's old strip entries are replaced: without the reset
    // they would be listed twice.
    for (int build = 0; build < 2; ++build) {
        controller->refreshSetUpUsingRecycling(true);
        QStringList entries;
        for (const QString &label : stripLabels())
            entries.append(QString(label).replace(u"&"_s, u"&&"_s));
        EXPECT_EQ(menuTitles(item.menu()), (QStringList{u"Show manual control"_s, u"-"_s, u"Presets"_s, u"-"_s} + entries));
    }
    // The head's action is still the same object after both resets, not a copy with the same
    // title.
    EXPECT_EQ(item.menu()->actions().first(), item.showManualControlAction());
    // The strip is searched for by its label, so the test does not depend on the order in which
    // the lamps became known.
    const LampControlStrip *named = nullptr;
    for (const LampControlStrip *strip : controller->collection())
        if (strip->objectForKey(RecordKeys::labelKey).toString() == lamps[0].label)
            named = strip;
    ASSERT_NE(named, nullptr);
    const auto *label = qobject_cast<const QLabel *>(named->getControlStripView()->controlWithTag(StripTag::Label));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), lamps[0].label);
}

TEST_F(ManualControllerTest, AllOffAndAllOnSwitchEveryLamp)
{
    QList<SimLampState> lamps = SimFleet::makeLamps(2, 0, 0);
    lamps[0].power = lamps[1].power = 65535;
    ASSERT_TRUE(addLampsAndWait(lamps));
    controller->setUp();
    controller->allOff();
    // Read from the simulated lamps, so these commands have to go through the real engine and not
    // the recording one that the strips use.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.state(0).power == 0 && sim.state(1).power == 0; }, 5000));
    // Sent only after both lamps are seen to be off. They started lit, so without that step the
    // wait for power would pass at once.
    controller->allOn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.state(0).power != 0 && sim.state(1).power != 0; }, 5000));
}

TEST_F(ManualControllerTest, WindowTakesEachLayoutsSize)
{
    ASSERT_TRUE(addLampsAndWait(SimFleet::makeLamps(3, 0, 0)));
    for (int theme = 0; theme < 4; ++theme) {
        SCOPED_TRACE(theme);
        layout->setTheme(theme);
        controller->refreshSetUpUsingRecycling(false);
        // The window's size is compared straight after the rebuild, with no wait, and the strip's
        // view must carry the template name that the layout manager gives for the same theme.
        EXPECT_EQ(window->size(), layout->getWindowSize().toSize());
        EXPECT_EQ(controller->collection().at(0)->getControlStripView()->objectName(), layout->stripTemplateName());
    }
}

} // namespace
