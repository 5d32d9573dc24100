// Rolled-up settings: the running pairwise average over the members, the power rules,
// and the default record when there are no members.
#include "engine/EngineRoom.h"
#include "foundation/UserDefaults.h"
#include "tests/engine/RegistryFixture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The power flag has a default, so cases that test only the averages can leave it out.
struct Member {
    double colour, saturation, brightness, warmth;
    bool on = false;
};

// Stores warmth as a real number like the other three, while the rolled-up result must hold it as
// an integer; the fold does that conversion.
PlistDict recordOf(const Member &m)
{
    PlistDict record;
    record.insert(u"colour"_s, m.colour);
    record.insert(u"saturation"_s, m.saturation);
    record.insert(u"brightness"_s, m.brightness);
    record.insert(u"warmth"_s, m.warmth);
    record.insert(u"onoff"_s, m.on);
    return record;
}

class EngineRollUp : public RegistryFixture
{
protected:

    // Adds one lamp per member, in order, which is also the order of the fold. The dictionary
    // returned for a new lamp shares its contents with the engine's record, so the values inserted
    // here are what the engine later averages.
    void addLamps(const QList<Member> &members)
    {
        for (const Member &m : members) {
            ++m_next;
            PlistDict lamp = *engine->addLampToRespondingLampsWithTarget(u"127.0.0.%1"_s.arg(m_next), target(m_next));
            const PlistDict values = recordOf(m);
            for (const QString &key : values.keys())
                lamp.insert(key, values.value(key));
        }
    }

    static void expectDefault(const PlistDict &settings, bool withPower)
    {
        EXPECT_EQ(settings.real(u"colour"_s), 0.0);
        EXPECT_EQ(settings.real(u"saturation"_s), 200.0);
        EXPECT_EQ(settings.real(u"brightness"_s), 200.0);
        // The type is checked apart from the value, because a real 3500 would be a different
        // record.
        EXPECT_EQ(settings.value(u"warmth"_s).type(), PlistValue::Type::Integer);
        EXPECT_EQ(settings.integer(u"warmth"_s), 3500);
        EXPECT_EQ(settings.contains(u"onoff"_s), withPower);
        if (withPower) {
            EXPECT_TRUE(settings.boolean(u"onoff"_s));
        }
    }

    // Raised before use, so the first lamp is number 1. It keeps counting over several addLamps
    // calls in a test, giving each lamp its own address and target, and starts over with the new
    // fixture object of the next test.
    int m_next = 0;
};

// The expected averages are floats because the fold works in single precision. They are widened to
// double for the comparison, which loses nothing, so exact equality is right.
struct FoldCase {
    const char *name;
    QList<Member> members;
    float colour, saturation, brightness;
    qint64 warmth;
};

class EngineFold : public EngineRollUp, public ::testing::WithParamInterface<FoldCase>
{
};

// The lamps belong to no group, location or tag; the identifier "0" stands for all of them. The
// zones are built from the same members, so four paths must give one result.
TEST_P(EngineFold, MembersAreFoldedAsARunningPairwiseAverage)
{
    const FoldCase &c = GetParam();
    addLamps(c.members);
    // The same fold for all lamps, for a location, for a tag and for the zones of a lamp.
    PlistArray zones;
    for (const Member &m : c.members)
        zones.append(recordOf(m));
    PlistDict multizone;
    multizone.insert(u"zones"_s, zones);
    const PlistDict results[] = {engine->settingsForGroup(u"0"_s), engine->settingsForLocation(u"0"_s),
                                 engine->settingsForTag(u"0"_s), engine->settingsForMultiZoneLamp(multizone)};
    for (const PlistDict &r : results) {
        EXPECT_EQ(r.real(u"colour"_s), static_cast<double>(c.colour));
        EXPECT_EQ(r.real(u"saturation"_s), static_cast<double>(c.saturation));
        EXPECT_EQ(r.real(u"brightness"_s), static_cast<double>(c.brightness));
        EXPECT_EQ(r.value(u"warmth"_s).type(), PlistValue::Type::Integer);
        EXPECT_EQ(r.integer(u"warmth"_s), c.warmth);
    }
    // The zone records did carry "onoff", but it is not rolled up for a lamp with zones. Only the
    // default record, used when there are no zones, has it.
    EXPECT_FALSE(results[3].contains(u"onoff"_s));
}

// Each step is (average so far + next) / 2, so order matters: 0, 0, 200 gives 0, then 100, while
// 200, 0, 0 gives 100, then 50. Warmth 3001 and 3000 give 3000.5, cut to 3000. Colour does not
// wrap round: 65000 and 500 give 32750. In the last case 0 and 1 give 0.5, and the final 0 halves
// that to 0.25.
INSTANTIATE_TEST_SUITE_P(
    Cases, EngineFold,
    ::testing::Values(
        FoldCase{"OneMember", {{1234.5, 17.25, 99.75, 4321}}, 1234.5f, 17.25f, 99.75f, 4321},
        FoldCase{"LastMemberWeighsHalf", {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 200, 0}}, 0, 0, 100, 0},
        FoldCase{"OtherOrderOtherResult", {{0, 0, 200, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 0, 0, 50, 0},
        FoldCase{"WarmthIsTruncated", {{0, 0, 0, 3001}, {0, 0, 0, 3000}}, 0, 0, 0, 3000},
        FoldCase{"WarmthOfTheFirstIsItsIntegerPart", {{0, 0, 0, 7.9}}, 0, 0, 0, 7},
        // 0 -> 0.95 cut to 0 -> 1.95 cut to 1; without the cut on the way, 2.
        FoldCase{"WarmthTruncatedAtEveryStep", {{0, 0, 0, 0}, {0, 0, 0, 1.9}, {0, 0, 0, 3.9}}, 0, 0, 0, 1},
        FoldCase{"HueIsAPlainNumber", {{65000, 0, 0, 0}, {500, 0, 0, 0}}, 32750, 0, 0, 0},
        // Single precision: 16777216 + 1 is 16777216 in a float, so the half is 8388608.
        FoldCase{"SinglePrecision", {{16777216, 0, 0, 0}, {1, 0, 0, 0}}, 8388608, 0, 0, 0},
        FoldCase{"ThirdsOfAFloat", {{0, 0, 0, 0}, {1, 1, 1, 0}, {0, 0, 0, 0}}, 0.25f, 0.25f, 0.25f, 0}),
    [](const auto &test) { return std::string(test.param.name); });

// Members are listed in lamp order, and lastOn repeats the last entry of that list.
struct PowerCase {
    const char *name;
    std::optional<qint64> rule; // "groupPowerStateBasedOn"; unset counts as 1
    QList<bool> members;
    bool groupOn;
    bool lastOn; // location and tag: the last member's
};

class EnginePower : public EngineRollUp, public ::testing::WithParamInterface<PowerCase>
{
};

TEST_P(EnginePower, GroupPowerFollowsTheRuleAndLocationsTakeTheLastMember)
{
    const PowerCase &c = GetParam();
    // Left unset for an empty rule, so that case goes through the engine's own fallback.
    if (c.rule)
        defaults.setValue(u"groupPowerStateBasedOn"_s, *c.rule);
    QList<Member> members;
    for (bool on : c.members)
        members.append(Member{0, 0, 0, 0, on});
    addLamps(members);
    EXPECT_EQ(engine->settingsForGroup(u"0"_s).boolean(u"onoff"_s), c.groupOn);
    EXPECT_EQ(engine->settingsForLocation(u"0"_s).boolean(u"onoff"_s), c.lastOn);
    EXPECT_EQ(engine->settingsForTag(u"0"_s).boolean(u"onoff"_s), c.lastOn);
}

// Rule 1 needs more than half: two of four is off, three of four is on. Rule 0 needs one member
// on, rule 2 needs all. Any other number, such as 7, gives off even when all are on. Locations and
// tags ignore the rule, so there the same case is on.
INSTANTIATE_TEST_SUITE_P(Cases, EnginePower,
                         ::testing::Values(PowerCase{"HalfIsNotMoreThanHalf", 1, {true, true, false, false}, false, false},
                                           PowerCase{"ThreeOfFour", 1, {true, false, true, true}, true, true},
                                           PowerCase{"UnsetIsMoreThanHalf", std::nullopt, {true, false, true}, true, true},
                                           PowerCase{"AnyOne", 0, {false, true, false, false}, true, false},
                                           PowerCase{"AllButOne", 2, {true, true, true, false}, false, false},
                                           PowerCase{"All", 2, {true, true}, true, true},
                                           PowerCase{"LastOffOthersOn", 0, {true, true, false}, true, false},
                                           PowerCase{"OtherRule", 7, {true, true}, false, true}),
                         [](const auto &test) { return std::string(test.param.name); });

// Covers the ways to have no members: no lamps yet, a missing or empty zone list, and an
// identifier that matches nothing. The first calls must stay ahead of addLamps.
TEST_F(EngineRollUp, NoMembersGiveTheDefaultRecord)
{
    expectDefault(engine->settingsForGroup(u"0"_s), true); // before any lamp
    expectDefault(engine->settingsForLocation(u"0"_s), true);
    expectDefault(engine->settingsForMultiZoneLamp(PlistDict()), true);
    PlistDict noZones;
    noZones.insert(u"zones"_s, PlistArray());
    expectDefault(engine->settingsForMultiZoneLamp(noZones), true);
    // The values and the power state differ from the default record, so an unknown identifier that
    // fell back to all lamps would be noticed.
    addLamps({{1, 2, 3, 4, false}});
    expectDefault(engine->settingsForGroup(u"unknown"_s), true);
    expectDefault(engine->settingsForLocation(u"unknown"_s), true);
    expectDefault(engine->settingsForTag(u"unknown"_s), true);
}

TEST_F(EngineRollUp, GroupsLocationsAndTagsRollUpTheirMembersInLampOrder)
{
    addLamps({{0, 0, 0, 0, true}, {0, 0, 200, 0, false}, {0, 0, 100, 0, true}});
    const PlistArray lamps = *engine->respondingLamps();
    const auto idOf = [&](qsizetype i) { return lamps.at(i).toDict().string(u"id"_s); };
    const PlistDict group = engine->makeGroupWithName(u"Kitchen"_s);
    const PlistDict location = engine->makeLocationWithName(u"Home"_s);
    // Assigned in reverse, so that lamp order and order of joining differ. Brightness is 100
    // either way, but the location's power tells them apart: the last in lamp order is off, the
    // last to join is on.
    for (qsizetype i : {1, 0}) {
        engine->addGroupToLampWithID(group, idOf(i));
        engine->addLocationToLampWithID(location, idOf(i));
    }
    // The make methods do not list their records, so they are added here before being looked up by
    // identifier.
    engine->addGroupToKnownGroups(group);
    engine->addLocationToKnownLocations(location);
    // With no tag known yet this takes the lowest bit, mask 1. Only the mask is used; the listed
    // record is created by the next call.
    const quint64 mask = static_cast<quint64>(engine->makeTagWithName(u"Desk"_s)->integer(u"tag"_s));
    engine->addTagLabelToKnownTagsForTag(u"Desk"_s, mask);
    for (qsizetype i : {2, 0})
        engine->addTagsToLampWithID(mask, idOf(i));

    const PlistDict byGroup = engine->settingsForGroup(group.string(u"id"_s));
    EXPECT_EQ(byGroup.real(u"brightness"_s), 100.0);
    EXPECT_FALSE(byGroup.boolean(u"onoff"_s)); // one of two is not more than half
    const PlistDict byLocation = engine->settingsForLocation(location.string(u"id"_s));
    EXPECT_EQ(byLocation.real(u"brightness"_s), 100.0);
    EXPECT_FALSE(byLocation.boolean(u"onoff"_s)); // the second lamp's
    const PlistDict byTag = engine->settingsForTag(u"Desk"_s);
    // The first and third lamps carry the tag, so the average is (0 + 100) / 2. A tag's identifier
    // is its label, hence the lookup by "Desk".
    EXPECT_EQ(byTag.real(u"brightness"_s), 50.0);
    EXPECT_TRUE(byTag.boolean(u"onoff"_s));
    // A group identifier also names a location or tag.
    EXPECT_EQ(engine->settingsForGroup(u"Desk"_s).real(u"brightness"_s), 50.0);
}

} // namespace
