/*
 * Checks the two stages that make lamp records readable: LampDataCopy::explorerDictionary turns
 * the engine's array into a "Lights" dictionary keyed by label, and bridgeExplorer presents data
 * of that shape as an item model under an outline view. Both tests start from fixtureRegistry().
 * The first compares the copied values and confirms that the source records are unchanged; the
 * second hands the function itself to the explorer, calls loadData() and walks the rows from the
 * top level down to a leaf.
 */
#include "explorer/LampDataCopy.h"
#include "explorer/bridgeExplorer.h"
#include "tests/support/PlistRecord.h"

#include <gtest/gtest.h>

#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// Two lamps labelled "Desk" (the later one wins) and a strip, as the engine keeps them.
PlistArray fixtureRegistry()
{
    // The unlabelled tag sits in the middle so that the joined text "A, B" shows it being skipped
    // without leaving an empty place between the commas.
    PlistArray tags;
    tags.append(record({{u"label"_s, u"A"_s}, {u"tag"_s, 1}}));
    tags.append(record({{u"tag"_s, 2}})); // no label yet
    tags.append(record({{u"label"_s, u"B"_s}, {u"tag"_s, 4}}));
    PlistArray zones;
    zones.append(record({{u"zone"_s, 0}}));
    PlistArray lamps;
    lamps.append(record({{u"label"_s, u"Desk"_s}, {u"id"_s, u"first"_s}, {u"onoff"_s, true}}));
    // Carries every kind of value the copy treats specially, plus "MAC", "service", "capabilities"
    // and "socket", which must not appear in the copy at all.
    lamps.append(record({{u"label"_s, u"Desk"_s},
                         {u"id"_s, u"second"_s},
                         {u"onoff"_s, true},
                         {u"warmth"_s, 5500},
                         {u"saturation"_s, 255.0},
                         {u"colour"_s, 120.7},
                         {u"brightness"_s, 200},
                         {u"group"_s, record({{u"label"_s, u"Study"_s}, {u"id"_s, u"g"_s}})},
                         {u"location"_s, record({{u"id"_s, u"l"_s}})},
                         {u"tags"_s, tags},
                         {u"MAC"_s, QByteArray("\xd0\x73")},
                         {u"service"_s, 1},
                         {u"capabilities"_s, record({})},
                         {u"socket"_s, 3}}));
    // Has no "onoff" key and an empty tag list, to show what the copy does with an absent and with
    // an empty value.
    lamps.append(record({{u"label"_s, u"Strip"_s}, {u"zones"_s, zones}, {u"zonecount"_s, 1}, {u"tags"_s, PlistArray()}}));
    return lamps;
}

TEST(LampDataCopyTest, LampRecordsBecomeReadableCopies)
{
    const PlistArray registry = fixtureRegistry();
    const PlistDict lights = LampDataCopy::explorerDictionary(registry).dict(u"Lights"_s);
    // Three records give two keys, because the label is the key and both "Desk" lamps share it.
    ASSERT_EQ(lights.keys(), (QStringList{u"Desk"_s, u"Strip"_s}));

    const PlistDict desk = lights.dict(u"Desk"_s);
    // Some values change and not just their type: warmth 5500 reads "3500 kelvin", saturation
    // 255.0 reads "0", and colour 120.7 loses its fraction. A group is reduced to its label.
    const PlistDict expected = record({{u"label"_s, u"Desk"_s},
                                       {u"id"_s, u"second"_s},
                                       {u"powerstate"_s, u"YES"_s},
                                       {u"warmth"_s, u"3500 kelvin"_s},
                                       {u"saturation"_s, u"0"_s},
                                       {u"colour"_s, u"120"_s},
                                       {u"brightness"_s, u"200"_s},
                                       {u"group"_s, u"Study"_s},
                                       {u"location"_s, record({{u"id"_s, u"l"_s}})}, // no label: kept
                                       {u"tags"_s, u"A, B"_s}});
    // Compares whole dictionaries, so a key too many fails as surely as a wrong value.
    EXPECT_EQ(desk, expected);

    const PlistDict strip = lights.dict(u"Strip"_s);
    // A lamp without "onoff" reads as off, and an empty tag list leaves no "tags" key rather than
    // an empty text.
    EXPECT_EQ(strip.string(u"powerstate"_s), u"NO"_s);
    EXPECT_FALSE(strip.contains(u"tags"_s));
    EXPECT_TRUE(strip.value(u"zones"_s).isArray());

    // The engine's records are left as they were.
    EXPECT_TRUE(registry.at(1).toDict().contains(u"onoff"_s));
    EXPECT_EQ(registry.at(1).toDict().integer(u"warmth"_s), 5500);

    // "Lights" is present even without lamps, so the outline keeps its one top row.
    EXPECT_EQ(LampDataCopy::explorerDictionary(PlistArray()), record({{u"Lights"_s, PlistDict()}}));
}

TEST(LampDataExplorerTest, TheOutlineShowsKeysWithTheirTextsBeneath)
{
    bridgeExplorer explorer(nullptr);
    explorer.setLampSource(fixtureRegistry);
    // Builds the tree from the lamp source and also brings up the window, so the source has to be
    // set first.
    explorer.loadData();
    EXPECT_TRUE(explorer.explorerWindow()->isVisible());

    ASSERT_EQ(explorer.rowCount(), 1);
    const QModelIndex lights = explorer.index(0, 0);
    EXPECT_EQ(lights.data().toString(), u"Lights"_s);
    ASSERT_EQ(explorer.rowCount(lights), 2);
    // Row 1, as "Desk" comes before "Strip" in the key order checked above.
    const QModelIndex strip = explorer.index(1, 0, lights);
    EXPECT_EQ(strip.data().toString(), u"Strip"_s);
    EXPECT_EQ(explorer.parent(strip), lights);

    // Keys in the record's order; a text has its one leaf, a list or a number none,
    // though each can be opened.
    QStringList keys;
    for (int row = 0; row < explorer.rowCount(strip); ++row)
        keys.append(explorer.index(row, 0, strip).data().toString());
    EXPECT_EQ(keys, (QStringList{u"label"_s, u"powerstate"_s, u"zonecount"_s, u"zones"_s}));
    const QModelIndex power = explorer.index(1, 0, strip);
    ASSERT_EQ(explorer.rowCount(power), 1);
    const QModelIndex leaf = explorer.index(0, 0, power);
    EXPECT_EQ(leaf.data().toString(), u"NO"_s);
    EXPECT_FALSE(explorer.hasChildren(leaf));
    EXPECT_EQ(explorer.parent(leaf), power);
    // Rows 2 and 3 are "zonecount" (a number) and "zones" (a list). hasChildren() and rowCount()
    // disagree for them on purpose, so code walking the model must not take the first as a promise
    // of rows.
    for (int row : {2, 3}) {
        const QModelIndex key = explorer.index(row, 0, strip);
        EXPECT_TRUE(explorer.hasChildren(key));
        EXPECT_EQ(explorer.rowCount(key), 0);
    }
    explorer.outlineView()->expandAll(); // walks every item through the view

    // A reload replaces the tree: before any lamp answers, "Lights" has nothing.
    explorer.setLampSource([] { return PlistArray(); });
    explorer.loadData();
    // The index of "Lights" is fetched anew, since those taken before the reload belong to the
    // replaced tree.
    EXPECT_EQ(explorer.rowCount(explorer.index(0, 0)), 0);
}

} // namespace
