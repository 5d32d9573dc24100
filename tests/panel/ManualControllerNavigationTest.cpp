// Drilling down from a strip into its members or zones, and back.
#include "tests/panel/PanelFixture.h"

#include <QAbstractButton>
#include <QSignalSpy>

using namespace PanelTest;
using namespace Qt::StringLiterals;

namespace {

class NavigationTest : public PanelFixture
{
protected:
    void SetUp() override
    {
        // Has to come first: the fixture's own set-up provides the controller that is connected to
        // next.
        PanelFixture::SetUp();
        // The controller is both sender and context, so the connection ends with it.
        QObject::connect(controller.get(), &ManualController::navigationChanged, controller.get(),
                         [this](const std::optional<QString> &description) {
                             // The signal carries a description on the way in and none on the way
                             // back, so a step back is listed under a text of its own.
                             slides.append(description.value_or(u"<back>"_s));
                         });
    }

    // Clicks the strip's real button, so the whole path from the button to the controller is
    // tested. A failed assertion in here leaves this helper only, and the calling test goes on.
    void drillInto(const LampControlStrip *strip)
    {
        auto *button = qobject_cast<QAbstractButton *>(
            strip->getControlStripView()->controlWithTag(StripTag::DrillDownButton));
        ASSERT_NE(button, nullptr);
        button->click();
    }

    // Follows the order of the panel, so comparing two of these lists checks the order of the
    // strips as well as which ones are there.
    QStringList stripIDs() const
    {
        QStringList ids;
        for (const LampControlStrip *strip : controller->collection())
            ids.append(strip->getID());
        return ids;
    }

    QStringList slides;
};

TEST_F(NavigationTest, DrillingDownNarrowsThePanelAndBackRestoresIt)
{
    ASSERT_TRUE(addLampsAndWait(SimFleet::makeLamps(4, 1, 8)));
    showOnly({ManualController::Lamps, ManualController::Groups});
    controller->setUp();
    const QStringList shown = stripIDs();
    // Created after the first build, so it counts only the rebuilds caused by navigating.
    QSignalSpy builds(controller.get(), &ManualController::setUpCompleted);

    // Into a group: its member lamps only, the description names it, the window state is kept.
    const PlistDict group = engine->groupsArray()->at(0).toDict();
    const QString groupID = group.string(u"id"_s);
    drillInto(controller->getGroupStripWithID(groupID));
    ASSERT_TRUE(controller->navigationFilter().has_value());
    EXPECT_EQ(controller->navigationFilter()->type, static_cast<int>(StripType::Group));
    EXPECT_EQ(controller->navigationFilter()->ID, groupID);
    EXPECT_EQ(slides, QStringList{u"viewing lamps in group %1"_s.arg(group.string(u"label"_s))});
    EXPECT_TRUE(defaults->isStored(u"classicWindowState"_s));
    QStringList members;
    // The expected members come from the engine, not from the panel, so the filter is checked
    // against a second source.
    for (const PlistValue &lamp : engine->lightsArrayForGroup(groupID)->values())
        members.append(lamp.toDict().string(u"id"_s));
    EXPECT_EQ(stripIDs(), members);
    EXPECT_EQ(builds.size(), 1);

    // A member lamp's zones replace the filter; one step back returns to the toggles.
    const QString multizoneID = engine->lightsArray()->at(3).toDict().string(u"id"_s);
    // The group need not contain the multizone lamp, and then there is no strip to drill into. The
    // step back below works from either depth, since zones replace the group filter and do not
    // stack on it.
    if (members.contains(multizoneID)) {
        drillInto(controller->getStripWithID(multizoneID));
        EXPECT_EQ(controller->navigationFilter()->type, static_cast<int>(StripType::Zone));
        EXPECT_EQ(controller->collection().size(), 8);
        EXPECT_TRUE(slides.last().startsWith(u"viewing zones for multizone lamp "_s));
    }
    controller->unNavigate();
    EXPECT_FALSE(controller->navigationFilter().has_value());
    EXPECT_EQ(slides.last(), u"<back>"_s);
    // The category buttons kept their state during navigation, and the panel is built from them
    // again, in the same order.
    EXPECT_EQ(stripIDs(), shown);
    EXPECT_TRUE(buttons[ManualController::Lamps]->isChecked());
    EXPECT_TRUE(buttons[ManualController::Groups]->isChecked());
}

TEST_F(NavigationTest, DrillingIntoATagShowsTheLampsCarryingIt)
{
    ASSERT_TRUE(addLampsAndWait(SimFleet::makeLamps(3, 0, 0)));
    const std::optional<PlistArray> tags = engine->tagsArray();
    if (!tags || tags->size() == 0)
        GTEST_SKIP() << "the simulated lamps carry no tag";
    // Tag strips are found through the same lookup as group strips, so their category has to be on
    // before the panel is built.
    showOnly({ManualController::Tags});
    controller->setUp();
    const PlistDict tag = tags->at(0).toDict();
    const LampControlStrip *strip = controller->getGroupStripWithID(tag.string(u"id"_s));
    ASSERT_NE(strip, nullptr);
    // Read before the click, because drilling down rebuilds the panel. The strip is not used after
    // that.
    const QString label = strip->objectForKey(RecordKeys::labelKey).toString();
    drillInto(strip);
    EXPECT_EQ(controller->navigationFilter()->type, static_cast<int>(StripType::Tag));
    EXPECT_EQ(controller->navigationFilter()->ID, tag.string(u"id"_s));
    EXPECT_EQ(slides.last(), u"viewing lamps tagged %1"_s.arg(label));
    EXPECT_EQ(controller->collection().size(), engine->lightsArrayForTag(tag.string(u"id"_s)).size());
}

TEST_F(NavigationTest, ShowOnlyLampsRebuildsOncePerToggleItChanges)
{
    ASSERT_TRUE(addLampsAndWait(SimFleet::makeLamps(2, 0, 0)));
    showOnly({ManualController::Lamps, ManualController::Groups, ManualController::Locations,
              ManualController::Tags, ManualController::All});
    controller->setUp();
    QSignalSpy builds(controller.get(), &ManualController::setUpCompleted);
    controller->showOnlyLamps();
    // Five categories are on and one stays, so four buttons change and each change brings its own
    // rebuild.
    EXPECT_EQ(builds.size(), 4);
    for (int category = 0; category < ManualController::CategoryCount; ++category)
        EXPECT_EQ(buttons[static_cast<size_t>(category)]->isChecked(), category == ManualController::Lamps);
    // With nothing but lamps left, the panel holds one strip for each of the two lamps added.
    EXPECT_EQ(controller->collection().size(), 2);
}

} // namespace
