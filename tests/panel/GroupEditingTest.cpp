// Making, editing and deleting groups, locations and tags from the ticked strips, as the
// simulated lamps see it, and a group strip's change shown on its member strips.
#include "tests/panel/PanelFixture.h"

#include "app/GroupEditingWiring.h"
#include "app/NamingPopoverView.h"
#include "app/PopoverSet.h"
#include "engine/LifxMessage.h"
#include "foundation/Log.h"
#include "panel/LampSelectionView.h"
#include "panel/StripTag.h"
#include "tests/foundation/StderrCapture.h"
#include "tests/support/RecordingAlerts.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtEndian>

#include <algorithm>

using namespace PanelTest;
using namespace Qt::StringLiterals;

namespace {

// A group or location assignment as a lamp received it.
struct Assignment {
    // Compared with address(n) to tell which lamp the datagram went to.
    QString lampAddress;
    // The 16 raw bytes from the payload. All zeros is what a lamp is sent when it leaves its group
    // or location.
    QByteArray guid;
    QString label;
};

// Adds the naming pop-overs and recorded alerts to the panel fixture. A test starts the lamps,
// begins a step from the controller or a menu, ticks boxes, confirms or cancels in the pop-over,
// and then compares what the simulator received with the engine's records.
class GroupEditingTest : public PanelFixture
{
protected:
    void SetUp() override
    {
        // The window, controller and engine used below come from the base fixture, so its set-up
        // has to run first.
        PanelFixture::SetUp();
        popovers = std::make_unique<PopoverSet>(window.get());
        wireGroupEditing(*controller, *popovers, nullptr);
        // Alerts go to the recorder, where a test sets the answers beforehand, so no dialog waits
        // for a user.
        controller->setAlerts(&alerts);
        engine->setAlertPresenter(&alerts);
    }

    void TearDown() override
    {
        // The recorder is a member of this class and is destroyed before the base's members, so
        // the engine must let go of it first.
        engine->setAlertPresenter(nullptr);
        PanelFixture::TearDown();
    }

    // Four lamps: "Living Room" holds lamps 0 and 2, "Bedroom" 1 and 3, all are at "Home".
    void startWithLamps(const QString &secondGroupLabel = u"Bedroom"_s)
    {
        QList<SimLampState> lamps = SimFleet::makeLamps(4, 0, 0);
        for (SimLampState &lamp : lamps) {
            // Only the label changes, not the GUID. Passing "Living Room" therefore gives two
            // separate groups with the same name.
            if (lamp.groupLabel == u"Bedroom"_s)
                lamp.groupLabel = secondGroupLabel;
        }
        ASSERT_TRUE(addLampsAndWait(lamps));
        // Every lamp's group, location and tags known.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (int n = 0; n < expected.size(); ++n) {
                    const std::optional<PlistDict> lamp = engine->lampWithID(lampID(n));
                    if (!lamp || !lamp->contains(u"group"_s) || !lamp->contains(u"location"_s))
                        return false;
                }
                const std::optional<PlistArray> tags = engine->tagsArray();
                return engine->groupsArray()->size() == 2 && tags && tags->size() == 1 &&
                       engine->lightsArrayForTag(u"Favourites"_s).size() == 1;
            },
            10000));
        // Tags, locations and the all-lamps strip stay switched off; tests that need their strips
        // call showOnly again.
        showOnly({ManualController::Lamps, ManualController::Groups});
        controller->setUp();
        // Starting up has its own traffic. With the log emptied here, what the tests count is what
        // their own steps caused.
        sim.clearLog();
    }

    // Turns the simulated lamp's target into the identifier the engine uses. Here and in the
    // helpers below, n is the lamp's position in expected.
    QString lampID(int n) const { return EngineRoom::getIDFromMAC(expected.at(n).target); }
    LampControlStrip *lampStrip(int n) const { return controller->getStripWithID(lampID(n)); }
    // Dereferences the engine's record unchecked, so it may be called only once startWithLamps has
    // seen the lamp known.
    QString groupIDOfLamp(int n) const { return engine->lampWithID(lampID(n))->dict(u"group"_s).string(u"id"_s); }

    NamingPopoverView *view(const QString &field) const
    {
        return qobject_cast<NamingPopoverView *>(popovers->popover(field)->contentView());
    }

    // Clicks like a user, so it toggles: a box that editing has already ticked is turned off. The
    // box must be shown, because a hidden one would still accept the click.
    void tick(int n)
    {
        QCheckBox *box = lampStrip(n)->getSelectedButton();
        ASSERT_NE(box, nullptr);
        ASSERT_FALSE(box->isHidden());
        box->click();
    }

    QList<int> tickedLamps() const
    {
        // Filled in lamp order, so tests can compare it with a plain list such as {0, 2} whatever
        // the order of the strips.
        QList<int> ticked;
        for (int n = 0; n < expected.size(); ++n) {
            if (lampStrip(n) && lampStrip(n)->isSelected())
                ticked.append(n);
        }
        return ticked;
    }

    bool anySelectionBoxShown() const
    {
        for (const LampControlStrip *strip : controller->collection()) {
            // isHidden() asks about the box itself, while isVisible() would also be false when
            // just a parent is not shown.
            if (strip->getSelectedButton() && !strip->getSelectedButton()->isHidden())
                return true;
        }
        return false;
    }

    // The menu item for the record with that identifier; its step runs once the event
    // loop turns, as after a menu closes.
    static QAction *itemFor(const QMenu *menu, const QString &recordID)
    {
        // Compares identifiers rather than texts, because two groups may carry the same label.
        for (QAction *item : menu->actions()) {
            if (ManualController::recordOfMenuItem(item).ID == recordID)
                return item;
        }
        return nullptr;
    }
    static void choose(QAction *item)
    {
        // Takes the null of a failed itemFor and reports it as a failure instead of crashing.
        ASSERT_NE(item, nullptr);
        item->trigger();
        QCoreApplication::processEvents();
    }

    // What the lamps have been sent of `type`, once `count` have arrived and the queue
    // has had the time for one more (it sends one every 0.1 s), in the order of the
    // lamps' addresses: the simulator logs datagrams in the order it reads its lamps'
    // sockets, which is the order they were sent in only while it keeps up.
    QList<Assignment> assignments(quint16 type, qsizetype count = 0)
    {
        // With the default count of 0 this is true at once, and the fixed wait below alone gives
        // an unwanted datagram its time to arrive.
        EXPECT_TRUE(QTest::qWaitFor([&] { return sim.received(type).size() >= count; }, 5000));
        QTest::qWait(300);
        QList<LampSimulator::LoggedDatagram> received = sim.received(type);
        // Addresses are compared as numbers, so one ending in 9 comes before one ending in 10,
        // which text would reverse. The stable sort keeps several datagrams to one lamp in the
        // order they were logged.
        std::stable_sort(received.begin(), received.end(), [](const auto &a, const auto &b) {
            return a.destination.toIPv4Address() < b.destination.toIPv4Address();
        });
        QList<Assignment> sent;
        for (const LampSimulator::LoggedDatagram &d : received) {
            // After the header come 16 bytes of GUID and 32 bytes of label; whatever follows in
            // the payload is ignored.
            const QByteArray payload = d.bytes.mid(LifxMessage::headerSize);
            const QByteArray label = payload.mid(16, 32);
            // The label ends at its first zero byte, so "Kitchen" is read as 7 bytes. A label that
            // fills the field has no zero byte, and then all 32 are taken.
            sent.append({d.destination.toString(), payload.left(16),
                         QString::fromUtf8(label.left(label.indexOf('\0') < 0 ? 32 : label.indexOf('\0')))});
        }
        return sent;
    }
    QString address(int n) const { return sim.addressOf(n); }

    std::unique_ptr<PopoverSet> popovers;
    RecordingAlerts alerts;
};

TEST_F(GroupEditingTest, MakingAGroupSendsOneNewGuidToExactlyTheTickedLampsAndShowsItsStrip)
{
    ASSERT_NO_FATAL_FAILURE(startWithLamps());
    controller->makeGroupStep1();

    // All lamps with their boxes, no group strips; rebuilds wait while the pop-over is up.
    ASSERT_TRUE(controller->navigationFilter().has_value());
    EXPECT_EQ(controller->countGroupStrips(), 0);
    EXPECT_EQ(controller->countLightStrips(), 4);
    AppPopover *popover = popovers->makeGroupPopover();
    EXPECT_TRUE(popover->isVisible());
    // Counting completed builds shows that the refresh was held back, not merely that the panel
    // looks the same.
    const int builds = controller->completedBuilds();
    controller->refreshSetUpUsingRecycling(true);
    EXPECT_EQ(controller->completedBuilds(), builds);

    // Both lamps belong to "Bedroom" already, so merely keeping or renaming that group would look
    // alike but for the GUID, which is why it is compared with the old ones below.
    tick(1);
    tick(3);
    view(u"makeGroupPopover"_s)->nameField()->setText(u"Kitchen"_s);
    view(u"makeGroupPopover"_s)->confirmButton()->click();

    EXPECT_FALSE(popover->isVisible());
    EXPECT_FALSE(controller->navigationFilter().has_value());
    EXPECT_FALSE(anySelectionBoxShown());
    // Waits for two and then a little longer, so a size of exactly 2 also shows that lamps 0 and 2
    // were sent nothing.
    const QList<Assignment> sent = assignments(LifxMessage::DeviceSetGroup, 2);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].lampAddress, address(1));
    EXPECT_EQ(sent[1].lampAddress, address(3));
    EXPECT_EQ(sent[0].guid, sent[1].guid);
    EXPECT_EQ(sent[0].label, u"Kitchen"_s);
    // Lamps 0 and 1 stand for the two existing groups; the new GUID must be neither of theirs.
    EXPECT_NE(sent[0].guid, expected[0].groupGuid);
    EXPECT_NE(sent[0].guid, expected[1].groupGuid);

    // The engine's identifier for a group is its GUID in hex, 32 digits for the 16 bytes.
    const QString newID = QString::fromLatin1(sent[0].guid.toHex());
    const LampControlStrip *strip = controller->getGroupStripWithID(newID);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->objectForKey(RecordKeys::labelKey).toString(), u"Kitchen"_s);
    EXPECT_EQ(sim.received(LifxMessage::DeviceSetLocation).size(), 0);
}

TEST_F(GroupEditingTest, CancellingOrTickingNothingMakesNothing)
{
    ASSERT_NO_FATAL_FAILURE(startWithLamps());
    struct Case {
        const char *name;
        // A pointer to the controller's method, so that one loop can run all three kinds of
        // making.
        void (ManualController::*start)();
        QString field;
        bool tickOne;
        // When false the row presses the confirm button, so there it is the missing tick that must
        // stop the step.
        bool cancel;
    };
    const Case cases[] = {
        {"group cancelled", &ManualController::makeGroupStep1, u"makeGroupPopover"_s, true, true},
        {"location cancelled", &ManualController::makeLocationStep1, u"makeLocationPopover"_s, true, true},
        {"tag with no lamp", &ManualController::makeTagStep1, u"makeTagPopover"_s, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        (controller.get()->*c.start)();
        if (c.tickOne)
            tick(0);
        NamingPopoverView *naming = view(c.field);
        // Every row types a name, so an empty name cannot be the reason that nothing is made.
        naming->nameField()->setText(u"Nothing"_s);
        (c.cancel ? naming->cancelButton() : naming->confirmButton())->click();
        EXPECT_FALSE(controller->navigationFilter().has_value());
        EXPECT_FALSE(anySelectionBoxShown());
    }
    // This call waits for late datagrams, so the other types can be read from the log straight
    // after it.
    EXPECT_TRUE(assignments(LifxMessage::DeviceSetGroup).isEmpty());
    for (quint16 type : {LifxMessage::DeviceSetLocation, LifxMessage::DeviceSetTags, LifxMessage::DeviceSetTagLabels})
        EXPECT_TRUE(sim.received(type).isEmpty()) << type;
    EXPECT_EQ(engine->groupsArray()->size(), 2);
    EXPECT_EQ(engine->locationssArray()->size(), 1);
}

TEST_F(GroupEditingTest, EditingMovesTheUntickedLampOutAndTheTickedOneIn)
{
    ASSERT_NO_FATAL_FAILURE(startWithLamps());
    const QString livingRoom = groupIDOfLamp(0);
    choose(itemFor(controller->editGroupMenu(), livingRoom));

    EXPECT_EQ(controller->countLightStrips(), 4);
    // The boxes open ticked for the group's present members, lamps 0 and 2, so the user changes
    // only the differences.
    EXPECT_EQ(tickedLamps(), (QList<int>{0, 2}));
    NamingPopoverView *editing = view(u"editGroupPopover"_s);
    EXPECT_EQ(editing->nameField()->text(), u"Living Room"_s);
    EXPECT_TRUE(popovers->editGroupPopover()->isVisible());

    tick(0); // off
    tick(1); // on
    editing->confirmButton()->click();

    // Three, not two: lamp 0 leaves and lamp 1 joins, but lamp 2, whose tick did not change, is
    // sent the group again as well.
    const QList<Assignment> sent = assignments(LifxMessage::DeviceSetGroup, 3);
    ASSERT_EQ(sent.size(), 3);
    // Keyed by address because the test is about which lamp got which GUID, not about the order.
    QHash<QString, QByteArray> guidTo;
    for (const Assignment &a : sent)
        guidTo.insert(a.lampAddress, a.guid);
    EXPECT_EQ(guidTo.value(address(0)), QByteArray(16, '\0'));
    EXPECT_EQ(guidTo.value(address(1)), expected[0].groupGuid);
    EXPECT_EQ(guidTo.value(address(2)), expected[0].groupGuid);
    ASSERT_EQ(alerts.asked.size(), 1);
    EXPECT_EQ(alerts.asked[0].title, u"Edit Group Successful"_s);
    EXPECT_FALSE(controller->navigationFilter().has_value());
    EXPECT_FALSE(popovers->editGroupPopover()->isVisible());
}

TEST_F(GroupEditingTest, TheTagMenusHoldTheEnginesTagsWithTheTagsToggleOff)
{
    // Nothing known yet: no menu is offered.
    for (const QMenu *menu : {controller->editGroupMenu(), controller->deleteLocationMenu(),
                              controller->editTagMenu(), controller->deleteTagMenu()})
        EXPECT_FALSE(menu->menuAction()->isEnabled());

    ASSERT_NO_FATAL_FAILURE(startWithLamps());
    // Guards the point of the test: with the toggle on, the menus could be filled from the tag
    // strips instead of the engine.
    ASSERT_FALSE(controller->isCategoryOn(ManualController::Tags));
    for (const QMenu *menu : {controller->editTagMenu(), controller->deleteTagMenu()}) {
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions().first()->text(), u"Favourites"_s);
        EXPECT_TRUE(menu->menuAction()->isEnabled());
    }

    // Editing the tag from its menu ticks the lamp that carries it.
    const QString tagged = engine->lightsArrayForTag(u"Favourites"_s).at(0).toDict().string(u"id"_s);
    choose(controller->editTagMenu()->actions().first());
    ASSERT_EQ(controller->getSelectedLampStrips().size(), 1);
    EXPECT_EQ(controller->getSelectedLampStrips().first()->getID(), tagged);
    EXPECT_TRUE(popovers->editTagPopover()->isVisible());
    view(u"editTagPopover"_s)->cancelButton()->click();
}

TEST_F(GroupEditingTest, BackClosesEveryNamingPopoverAndRebuildsAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(startWithLamps());
    const QList<std::pair<void (ManualController::*)(), AppPopover *>> makers = {
        {&ManualController::makeGroupStep1, popovers->makeGroupPopover()},
        {&ManualController::makeLocationStep1, popovers->makeLocationPopover()},
        {&ManualController::makeTagStep1, popovers->makeTagPopover()},
    };
    for (const auto &[start, popover] : makers) {
        (controller.get()->*start)();
        ASSERT_TRUE(popover->isVisible());
        ASSERT_TRUE(anySelectionBoxShown());
        const int builds = controller->completedBuilds();
        // The pop-over has to close before the rebuild is asked for, since a refresh under a
        // visible pop-over is held back. The count must be one higher as soon as the call returns,
        // with no turn of the event loop.
        controller->unNavigate(); // the back button's action
        EXPECT_FALSE(popover->isVisible());
        EXPECT_EQ(controller->completedBuilds(), builds + 1) << "the rebuild was held back";
        EXPECT_FALSE(anySelectionBoxShown());
        EXPECT_FALSE(controller->navigationFilter().has_value());
    }
    // And the edit pop-overs of all three kinds.
    choose(controller->editTagMenu()->actions().first());
    ASSERT_TRUE(popovers->editTagPopover()->isVisible());
    controller->unNavigate();
    EXPECT_FALSE(popovers->editTagPopover()->isVisible());
    EXPECT_FALSE(anySelectionBoxShown());
}

TEST_F(GroupEditingTest, DeletingALocationAsksFirstAndRemovesTheLocationNotAGroup)
{
    ASSERT_NO_FATAL_FAILURE(startWithLamps());
    // Read before anything is deleted, as the identifier is needed afterwards to show that the
    // record is gone.
    const QString home = engine->locationssArray()->at(0).toDict().string(u"id"_s);
    QAction *item = itemFor(controller->deleteLocationMenu(), home);

    // Cancel: nothing is sent and the panel is not rebuilt.
    alerts.answers = {1};
    // Answers are button positions: the 1 set above is Cancel, and 0 is Delete. The count is kept
    // to compare after both answers.
    const int builds = controller->completedBuilds();
    choose(item);
    ASSERT_EQ(alerts.asked.size(), 1);
    EXPECT_EQ(alerts.asked[0].title, u"Are you sure?"_s);
    EXPECT_EQ(alerts.asked[0].text, u"Are you sure you want to delete the location: Home"_s);
    EXPECT_EQ(alerts.asked[0].buttons, (QStringList{u"Delete"_s, u"Cancel"_s}));
    EXPECT_EQ(alerts.asked[0].defaultButton, 1) << "Return keeps the location";
    EXPECT_EQ(controller->completedBuilds(), builds);
    EXPECT_TRUE(assignments(LifxMessage::DeviceSetLocation).isEmpty());

    // Delete: every lamp leaves the location, the groups stay, the panel is rebuilt.
    alerts.answers = {0, 0};
    // The same item can be chosen again because cancelling rebuilt nothing. The first 0 presses
    // Delete, the second the OK of the notice that follows.
    choose(item);
    EXPECT_FALSE(engine->locationWithID(home).has_value());
    const QList<Assignment> sent = assignments(LifxMessage::DeviceSetLocation, 4);
    // All four lamps are at "Home", so each has to be sent the zero GUID once.
    ASSERT_EQ(sent.size(), 4);
    for (const Assignment &a : sent)
        EXPECT_EQ(a.guid, QByteArray(16, '\0'));
    EXPECT_TRUE(sim.received(LifxMessage::DeviceSetGroup).isEmpty());
    EXPECT_EQ(alerts.asked.last(), (RecordingAlerts::Alert{u"Delete Location Successful"_s, u"Location Home deleted"_s,
                                                           {u"OK"_s}}));
    EXPECT_EQ(engine->groupsArray()->size(), 2);
    EXPECT_GT(controller->completedBuilds(), builds);
}

TEST_F(GroupEditingTest, TwoGroupsWithOneLabelAreToldApartByTheItemChosen)
{
    ASSERT_NO_FATAL_FAILURE(startWithLamps(u"Living Room"_s));
    const QString first = groupIDOfLamp(0);
    const QString second = groupIDOfLamp(1);
    // Without two different identifiers the rest of the test would prove nothing.
    ASSERT_NE(first, second);

    // From the second group strip's action button, its item of the edit menu.
    const LampControlStrip *secondStrip = controller->getGroupStripWithID(second);
    ASSERT_NE(secondStrip, nullptr);
    auto *editButton = qobject_cast<QAbstractButton *>(
        secondStrip->getControlStripView()->controlWithTag(StripTag::EditGroupButton));
    ASSERT_NE(editButton, nullptr);
    EXPECT_FALSE(editButton->isHidden());
    editButton->click();
    // The menu is open while the click has already returned, so it does not block the test; it is
    // hidden again and the item triggered directly.
    EXPECT_TRUE(controller->editGroupMenu()->isVisible());
    controller->editGroupMenu()->hide();
    choose(itemFor(controller->editGroupMenu(), second));
    EXPECT_EQ(tickedLamps(), (QList<int>{1, 3}));
    tick(3);
    view(u"editGroupPopover"_s)->confirmButton()->click();
    // Sorted by address, so the first is lamp 1, which stays, and the second lamp 3, which was
    // unticked.
    QList<Assignment> sent = assignments(LifxMessage::DeviceSetGroup, 2);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].lampAddress, address(1));
    EXPECT_EQ(sent[0].guid, expected[1].groupGuid);
    EXPECT_EQ(sent[1].lampAddress, address(3));
    EXPECT_EQ(sent[1].guid, QByteArray(16, '\0'));

    // A name field that no longer shows the label confirms nothing.
    sim.clearLog();
    choose(itemFor(controller->editGroupMenu(), second));
    view(u"editGroupPopover"_s)->nameField()->setText(u"Living Room 2"_s);
    {
        // Lives only in this block, so that just the message of this one confirmation is captured.
        StderrCapture capture;
        view(u"editGroupPopover"_s)->confirmButton()->click();
        EXPECT_TRUE(capture.text().contains(u"unable to find ID for Living Room 2"_s));
    }
    EXPECT_TRUE(assignments(LifxMessage::DeviceSetGroup).isEmpty());

    // Deleting the second one leaves the first one's lamps alone.
    choose(itemFor(controller->deleteGroupMenu(), second));
    EXPECT_TRUE(engine->groupWithID(first).has_value());
    EXPECT_FALSE(engine->groupWithID(second).has_value());
    // Lamp 3 left this group in the edit above, so lamp 1 is its only member and the only one to
    // be sent the zero GUID.
    sent = assignments(LifxMessage::DeviceSetGroup, 1);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].lampAddress, address(1));
    EXPECT_EQ(sent[0].guid, QByteArray(16, '\0'));
}

TEST_F(GroupEditingTest, NetworkNamesArePlainTextInMenusAndAlerts)
{
    ASSERT_NO_FATAL_FAILURE(startWithLamps(u"R&D <b>"_s));
    const QString rnd = groupIDOfLamp(1);
    QAction *item = itemFor(controller->deleteGroupMenu(), rnd);
    ASSERT_NE(item, nullptr);
    // A menu takes a single & as the mark of a shortcut letter and would not show it, so it is
    // doubled here. The alert below shows the name with its one &.
    EXPECT_EQ(item->text(), u"R&&D <b>"_s);
    EXPECT_EQ(itemFor(controller->editGroupMenu(), rnd)->text(), u"R&&D <b>"_s);
    alerts.answers = {1};
    choose(item);
    ASSERT_EQ(alerts.asked.size(), 1);
    EXPECT_EQ(alerts.asked[0].text, u"Are you sure you want to delete the group: R&D <b>"_s);
}

TEST_F(GroupEditingTest, AGroupStripsChangeShowsOnItsOwnMembersWithoutSendingForThem)
{
    ASSERT_NO_FATAL_FAILURE(startWithLamps());
    // Each row looks up a strip of another kind, so every kind has to be on before the panel is
    // built.
    showOnly({ManualController::Lamps, ManualController::Groups, ManualController::Locations, ManualController::Tags,
              ManualController::All});
    controller->setUp();
    struct Case {
        const char *name;
        // Groups and locations are found by their record's identifier, a tag by its label, and the
        // all-lamps strip by "0".
        QString stripID;
        QList<int> members;
    };
    const Case cases[] = {
        {"group", groupIDOfLamp(1), {1, 3}},
        {"tag", u"Favourites"_s, {0}},
        {"location", engine->locationssArray()->at(0).toDict().string(u"id"_s), {0, 1, 2, 3}},
        {"all lamps", u"0"_s, {0, 1, 2, 3}},
    };
    int brightness = 40;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LampControlStrip *groupStrip = controller->getGroupStripWithID(c.stripID);
        ASSERT_NE(groupStrip, nullptr);
        auto *slider = qobject_cast<QSlider *>(
            groupStrip->getControlStripView()->controlWithTag(StripTag::BrightnessSlider));
        ASSERT_NE(slider, nullptr);
        log.calls.clear();
        // Raised before use, so the rows set 41, 42, 43 and 44. A lamp still showing 41 from the
        // group row cannot pass for a member in the tag row.
        slider->setValue(++brightness);
        groupStrip->handleControl(slider);

        // Each row sets a brightness no strip has shown yet.
        for (int n = 0; n < 4; ++n) {
            const bool member = c.members.contains(n);
            // Checks both directions at once: members must show the new value, and the others must
            // not.
            EXPECT_EQ(lampStrip(n)->objectForKey(RecordKeys::brightnessKey).toReal() == brightness, member)
                << "lamp " << n;
            if (member) {
                EXPECT_TRUE(lampStrip(n)->isUnderEmbargo()) << "lamp " << n;
            }
        }
        for (const QString &call : std::as_const(log.calls))
            EXPECT_FALSE(call.startsWith(u"sendSettingsToLamp"_s)) << call.toStdString();
    }
    EXPECT_TRUE(sim.received(LifxMessage::LightSetColor).isEmpty());
}

TEST(LampSelectionViewTest, ReadsAndClearsItsTickedBoxesByTag)
{
    LampSelectionView view;
    auto *label = new QLabel(u"not a box"_s, &view);
    label->setProperty("tag", 3);
    QList<QCheckBox *> boxes;
    // Tag 7 occurs twice, and only its first box is ticked below, so the list holds 7 once.
    for (int tag : {7, 2, 7, 5}) {
        auto *box = new QCheckBox(&view);
        box->setProperty("tag", tag);
        boxes.append(box);
    }
    boxes[0]->setChecked(true);
    boxes[1]->setChecked(true);
    boxes[3]->setChecked(true);
    // The order is that in which the boxes were made, not sorted by tag.
    EXPECT_EQ(view.getSelectedIDs(), (QList<int>{7, 2, 5}));
    EXPECT_EQ(view.checkboxWithTag(7), boxes[0]);
    // Tag 3 belongs to the label, so the search must look at check boxes only.
    EXPECT_EQ(view.checkboxWithTag(3), nullptr);
    view.deselectAll();
    EXPECT_TRUE(view.getSelectedIDs().isEmpty());
}

} // namespace
