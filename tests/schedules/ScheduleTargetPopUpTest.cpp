#include "tests/schedules/ScheduleFixture.h"

#include "schedules/ScheduleTargetPopUp.h"

#include <QComboBox>

using namespace Qt::StringLiterals;
using Item = ScheduleTargetPopUp::Item;

namespace ScheduleTargetPopUp {
// Items in failure messages as title and tag.
inline void PrintTo(const Item &item, std::ostream *os)
{
    *os << item.title.toStdString() << " #" << item.tag;
}
} // namespace ScheduleTargetPopUp

namespace {

PlistDict record(const QString &labelKey, const QString &label, const QString &tagKey, const PlistValue &tag)
{
    PlistDict r;
    r.insert(labelKey, label);
    r.insert(tagKey, tag);
    return r;
}


PlistArray arrayOf(std::initializer_list<PlistDict> records)
{
    PlistArray array;
    for (const PlistDict &r : records)
        array.append(r);
    return array;
}

class ScheduleTargetPopUpTest : public ScheduleFixture
{
protected:
    ScheduleTargetPopUpTest()
    {
        targets.lists = {arrayOf({lampRecord(u"Desk"_s, 1), lampRecord(u"Desk"_s, 2)}),
                         arrayOf({record(u"label"_s, u"Kitchen"_s, u"integerId"_s, 30)}),
                         arrayOf({record(u"label"_s, u"Home"_s, u"integerId"_s, 40)}),
                         arrayOf({record(u"label"_s, u"Kitchen"_s, u"tag"_s, 50)})};
        targets.ids = {{1, u"d07301"_s}, {2, u"d07302"_s}, {30, u"group-guid"_s}, {40, u"home-guid"_s},
                       {50, u"Kitchen"_s}};
        // A preset stores its identifier as 14 digits of text; an old one has no "integerId".
        presets = arrayOf({record(u"name"_s, u"Evening"_s, u"integerId"_s, u"20240612101500"_s),
                           record(u"name"_s, u"Old"_s, u"ID"_s, u"20230101000000"_s)});
        ScheduleTargetPopUp::populate(popUp, ScheduleTargetPopUp::items(targets.lists, presets));
    }

    void choose(const QString &title, int occurrence = 0)
    {
        int index = -1;
        for (int i = 0, found = -1; i < popUp.count(); ++i) {
            if (popUp.itemText(i) == title && ++found == occurrence)
                index = i;
        }
        popUp.setCurrentIndex(index);
    }

    PlistArray presets;
    QComboBox popUp;
};

TEST_F(ScheduleTargetPopUpTest, ListsEveryKindOfTargetInOrderWithItsIntegerTag)
{
    const QList<Item> expected{{u"lamp: Desk"_s, 1},        {u"lamp: Desk"_s, 2},       {u"group: Kitchen"_s, 30},
                               {u"location: Home"_s, 40},   {u"tag: Kitchen"_s, 50},    {u"group: All"_s, 0},
                               {u"preset: Evening"_s, 20240612101500}, {u"preset: Old"_s, 20230101000000}};
    EXPECT_EQ(ScheduleTargetPopUp::items(targets.lists, presets), expected);
    ASSERT_EQ(popUp.count(), expected.size());
    EXPECT_EQ(ScheduleTargetPopUp::tagOfItem(popUp, 6), 20240612101500);

    // Before any lamp has answered there is only "all lamps", and it aims at all of them.
    QComboBox empty;
    ScheduleTargetPopUp::populate(empty, ScheduleTargetPopUp::items({}, {}));
    ASSERT_EQ(empty.count(), 1);
    EXPECT_EQ(empty.itemText(0), u"group: All"_s);
    auto action = list.newAction();
    empty.setCurrentIndex(0);
    ScheduleTargetPopUp::applySelection(empty, *action, &targets);
    EXPECT_EQ(action->objectForKey(u"lampid"_s), PlistValue(u"0"_s));
    EXPECT_TRUE(action->objectForKey(u"group"_s).toBool());
}

TEST_F(ScheduleTargetPopUpTest, TheChosenItemBecomesTheScheduleTarget)
{
    struct Row
    {
        QString title;
        int occurrence;
        PlistValue lampID;
        bool group;
        bool preset;
    };
    const Row rows[] = {
        {u"lamp: Desk"_s, 1, u"d07302"_s, false, false}, // the second of two lamps with one label
        {u"group: Kitchen"_s, 0, u"group-guid"_s, true, false},
        {u"location: Home"_s, 0, u"home-guid"_s, true, false},
        {u"tag: Kitchen"_s, 0, u"Kitchen"_s, true, false},
        {u"group: All"_s, 0, u"0"_s, true, false},
        // A preset keeps the schedule's "group" as it was.
        {u"preset: Evening"_s, 0, PlistValue(20240612101500), true, true},
        {u"preset: Old"_s, 0, PlistValue(20230101000000), true, true},
    };
    for (const Row &row : rows) {
        auto action = list.newAction();
        action->setObjectForKey(true, u"group"_s);
        choose(row.title, row.occurrence);
        ScheduleTargetPopUp::applySelection(popUp, *action, &targets);
        EXPECT_EQ(action->objectForKey(u"lamp"_s).toString(), row.title);
        EXPECT_EQ(action->objectForKey(u"lampid"_s), row.lampID) << row.title.toStdString();
        EXPECT_EQ(action->objectForKey(u"lampid"_s).type(), row.lampID.type()) << row.title.toStdString();
        EXPECT_EQ(action->objectForKey(u"group"_s).toBool(), row.group) << row.title.toStdString();
        EXPECT_EQ(action->objectForKey(u"preset"_s).toBool(), row.preset) << row.title.toStdString();
    }
}

TEST_F(ScheduleTargetPopUpTest, ATagTheEngineNoLongerKnowsKeepsTheOldIdentifier)
{
    targets.ids.remove(30);
    auto action = list.newAction();
    action->setObjectForKey(u"old-guid"_s, u"lampid"_s);
    choose(u"group: Kitchen"_s);
    ScheduleTargetPopUp::applySelection(popUp, *action, &targets);
    EXPECT_EQ(action->objectForKey(u"lamp"_s).toString(), u"group: Kitchen"_s);
    EXPECT_EQ(action->objectForKey(u"lampid"_s).toString(), u"old-guid"_s);

    // With nothing selected nothing of the target changes.
    popUp.setCurrentIndex(-1);
    action->setObjectForKey(u"lamp: Gone"_s, u"lamp"_s);
    ScheduleTargetPopUp::applySelection(popUp, *action, &targets);
    EXPECT_EQ(action->objectForKey(u"lamp"_s).toString(), u"lamp: Gone"_s);
}

TEST_F(ScheduleTargetPopUpTest, AScheduleSelectsTheItemOfItsTarget)
{
    struct Row
    {
        QString lamp;
        QString shown; // with item 3 selected before
        QString storedAfter;
    };
    const Row rows[] = {
        {u"lamp: Desk"_s, u"lamp: Desk"_s, u"lamp: Desk"_s},          // two lamps with one label: the first
        {u"group: all"_s, u"group: All"_s, u"group: All"_s},          // the old spelling is mended in the schedule
        {u"group: Kitchen"_s, u"tag: Kitchen"_s, u"group: Kitchen"_s}, // a tag of the group's name wins
        {u""_s, u"location: Home"_s, u""_s},                          // no target yet: the selection stays
        {u"preset: Old"_s, u"preset: Old"_s, u"preset: Old"_s},
        // Not listed: kept as the schedule's target, shown as missing.
        {u"group: Renamed"_s, u"group: Renamed (missing)"_s, u"group: Renamed"_s},
        {u"group"_s, u"group (missing)"_s, u"group"_s},
    };
    for (const Row &row : rows) {
        popUp.setCurrentIndex(3);
        auto action = list.newAction();
        action->setObjectForKey(row.lamp, u"lamp"_s);
        action->setObjectForKey(u"kept-id"_s, u"lampid"_s);
        ScheduleTargetPopUp::selectTargetOf(popUp, *action);
        EXPECT_EQ(popUp.currentText(), row.shown) << row.lamp.toStdString();
        EXPECT_EQ(action->objectForKey(u"lamp"_s).toString(), row.storedAfter);
        // A commit of a missing item leaves the target as it was.
        if (ScheduleTargetPopUp::isMissingItem(popUp, popUp.currentIndex())) {
            ScheduleTargetPopUp::applySelection(popUp, *action, &targets);
            EXPECT_EQ(action->objectForKey(u"lamp"_s).toString(), row.lamp);
            EXPECT_EQ(action->objectForKey(u"lampid"_s).toString(), u"kept-id"_s);
        }
    }
    // Only the schedule shown last has a missing item.
    EXPECT_EQ(popUp.count(), 9);
}

TEST_F(ScheduleTargetPopUpTest, ARefillKeepsTheSelectedTargetByKindAndTag)
{
    struct Row
    {
        QString selected;
        QString shownAfter;
    };
    // Refilled with the group renamed, the second Desk and the tag gone, and the
    // location's integer tag now the one the tag had.
    const ScheduleTargetLists after{arrayOf({lampRecord(u"Desk"_s, 1)}),
                                    arrayOf({record(u"label"_s, u"Cooking"_s, u"integerId"_s, 30)}),
                                    arrayOf({record(u"label"_s, u"Home"_s, u"integerId"_s, 50)}), PlistArray()};
    const Row rows[] = {
        {u"group: Kitchen"_s, u"group: Cooking"_s},
        {u"tag: Kitchen"_s, u"tag: Kitchen (missing)"_s}, // not the location with its integer tag
        {u"preset: Evening"_s, u"preset: Evening"_s},
        {u"group: All"_s, u"group: All"_s},
    };
    for (const Row &row : rows) {
        ScheduleTargetPopUp::populate(popUp, ScheduleTargetPopUp::items(targets.lists, presets));
        choose(row.selected);
        ScheduleTargetPopUp::refill(popUp, ScheduleTargetPopUp::items(after, presets));
        EXPECT_EQ(popUp.currentText(), row.shownAfter) << row.selected.toStdString();
    }
    ScheduleTargetPopUp::populate(popUp, ScheduleTargetPopUp::items(targets.lists, presets));
    choose(u"lamp: Desk"_s, 1);
    ScheduleTargetPopUp::refill(popUp, ScheduleTargetPopUp::items(after, presets));
    EXPECT_EQ(popUp.currentText(), u"lamp: Desk (missing)"_s);
    // Back again, the missing one is found by its tag.
    ScheduleTargetPopUp::refill(popUp, ScheduleTargetPopUp::items(targets.lists, presets));
    EXPECT_EQ(popUp.currentIndex(), 1);
}

} // namespace
