/*
 * Checks how the engine finds lamps, groups, locations and tags by identifier, by name and by
 * integer tag. Most of the fixture tests first call buildRegistry, which fills the engine through
 * the same replies that lamps send, and then query the result. Records and lists taken from the
 * engine can be handles on its live data, so several tests edit what a lookup returned in order to
 * change the registry itself. The integer tag conversions are static and are tested without a
 * registry.
 */
#include "tests/engine/RegistryFixture.h"

using namespace Qt::StringLiterals;

namespace {

// Each identifier appears twice, as the 16 bytes sent in a payload and as the hex string the
// engine files the record under. The two forms must be changed together.
const QByteArray kitchenGuid = QByteArray::fromHex("0000000000000000000000000000000a");
const QByteArray homeGuid = QByteArray::fromHex("0000000000000000000000000000000b");
const QByteArray barnGuid = QByteArray::fromHex("0000000000000000000000000000000c");
const QString kitchenID = u"0000000000000000000000000000000a"_s;
const QString homeID = u"0000000000000000000000000000000b"_s;
const QString barnID = u"0000000000000000000000000000000c"_s;

class EngineQueries : public RegistryFixture
{
protected:
    // Lamps 1-3 in location Home, lamp 4 in Barn; 1 and 2 in group Kitchen; tags Desk
    // (bit 1) on lamps 2 and 3, Shelf (bit 2) on lamp 3.
    void buildRegistry()
    {
        // Discovery has to come first, because a group, location or tag reply is applied to a lamp
        // that is already on record.
        for (int n = 1; n <= 4; ++n)
            discover(n);
        receive(1, LifxMessage::DeviceStateGroup, membershipPayload(kitchenGuid, "Kitchen", 1));
        receive(2, LifxMessage::DeviceStateGroup, membershipPayload(kitchenGuid, "Kitchen", 1));
        for (int n = 1; n <= 3; ++n)
            receive(n, LifxMessage::DeviceStateLocation, membershipPayload(homeGuid, "Home", 1));
        receive(4, LifxMessage::DeviceStateLocation, membershipPayload(barnGuid, "Barn", 1));
        // The labels must arrive before the tags below, since a tag bit with no known label adds
        // nothing to the lamp. The first argument is the bit's value, not its index: 2 is bit 1
        // and 4 is bit 2.
        receive(1, LifxMessage::DeviceStateTagLabels, tagLabelsPayload(2, "Desk"));
        receive(1, LifxMessage::DeviceStateTagLabels, tagLabelsPayload(4, "Shelf"));
        // The eight bytes are a little-endian bit mask. 02 sets bit 1 alone, which is Desk, and 06
        // = 2 + 4 on the next lamp sets Desk and Shelf.
        receive(2, LifxMessage::DeviceStateTags, QByteArray::fromHex("0200000000000000"));
        receive(3, LifxMessage::DeviceStateTags, QByteArray::fromHex("0600000000000000"));
    }

    // The lamp numbers of a list of lamp records.
    static QList<int> numbers(const PlistArray &lamps)
    {
        // The result keeps the order of the list and its duplicates, which the tests rely on. A
        // lamp whose number is not 1 to 9 adds nothing.
        QList<int> out;
        for (const PlistValue &lamp : lamps.values())
            for (int n = 1; n <= 9; ++n)
                if (lamp.toDict().string(u"id"_s) == lampID(n))
                    out.append(n);
        return out;
    }
};

TEST_F(EngineQueries, BeforeAnyLampNothingDiffersFromEmpty)
{
    // An absent result and an empty one mean different things. With no lamp heard, the whole lists
    // are absent, and so is target "0", which stands for all lamps. An unknown group identifier
    // gives a list that is present but empty.
    EXPECT_FALSE(engine->lightsArray());
    EXPECT_FALSE(engine->lightsArrayForGroup(u"0"_s));
    EXPECT_FALSE(engine->groupsArray());
    EXPECT_FALSE(engine->locationssArray());
    EXPECT_FALSE(engine->tagsArray());
    EXPECT_TRUE(engine->lightsArrayForTag(u"Desk"_s).isEmpty());
    EXPECT_TRUE(engine->lightsArrayForLocation(homeID).isEmpty());
    const auto unknown = engine->lightsArrayForGroup(kitchenID);
    ASSERT_TRUE(unknown);
    EXPECT_TRUE(unknown->isEmpty());
    EXPECT_FALSE(engine->lampForIntegerTag(1));
    EXPECT_FALSE(engine->stripStyleIDforIntTag(1));
}

TEST_F(EngineQueries, MembersOfEachKindOfTarget)
{
    buildRegistry();
    // A tag whose name is the Kitchen group's identifier: the group is looked up first.
    engine->addTagLabelToKnownTagsForTag(kitchenID, 8);
    // Lamp 3 holding Desk twice is listed twice.
    PlistDict lamp3 = *engine->lampWithID(lampID(3));
    // The tag list is copied before it is edited and then put back into lamp3, which is a handle
    // on the live record, so the lookups below see the doubled tag.
    PlistArray doubled = lamp3.array(u"tags"_s).deepCopy();
    doubled.insert(0, engine->tagNamed(u"Desk"_s)->deepCopy());
    lamp3.insert(u"tags"_s, doubled);

    // No lamp holds the tag named like the Kitchen identifier. Had tags been tried before groups,
    // kitchenID would give an empty list instead of lamps 1 and 2.
    const struct {
        QString target;
        QList<int> members;
    } cases[] = {
        {u"0"_s, {1, 2, 3, 4}},
        {kitchenID, {1, 2}},
        {homeID, {1, 2, 3}},
        {barnID, {4}},
        {u"Desk"_s, {2, 3, 3}},
        {u"Shelf"_s, {3}},
        {u"Kitchen"_s, {}}, // a label is no identifier
        {u"nothing"_s, {}},
    };
    for (const auto &c : cases) {
        const auto members = engine->lightsArrayForGroup(c.target);
        ASSERT_TRUE(members) << c.target.toStdString();
        EXPECT_EQ(numbers(*members), c.members) << c.target.toStdString();
    }
    EXPECT_EQ(numbers(engine->lightsArrayForLocation(homeID)), (QList<int>{1, 2, 3}));
    // This lookup searches locations alone, so a group's identifier finds nothing, though
    // lightsArrayForGroup accepts identifiers of both kinds.
    EXPECT_EQ(numbers(engine->lightsArrayForLocation(kitchenID)), QList<int>());
    EXPECT_EQ(numbers(engine->lightsArrayForTag(u"Desk"_s)), (QList<int>{2, 3, 3}));

    // "0" and lightsArray hand out the live list itself, the others lists of their own.
    PlistArray all = *engine->lightsArrayForGroup(u"0"_s);
    PlistArray kitchen = *engine->lightsArrayForGroup(kitchenID);
    all.append(PlistDict());
    kitchen.removeAt(0);
    // The record appended to the live list makes 4 + 1 = 5 lamps. The lamp removed from the
    // Kitchen list was lost from that copy only, so a new query still finds both.
    EXPECT_EQ(engine->lightsArray()->size(), 5);
    EXPECT_EQ(engine->lightsArrayForGroup(kitchenID)->size(), 2);
}

TEST_F(EngineQueries, KnownRecordsByIdentifierAndName)
{
    buildRegistry();
    EXPECT_EQ(engine->groupWithID(kitchenID)->string(u"label"_s), u"Kitchen"_s);
    EXPECT_EQ(engine->locationWithID(barnID)->string(u"label"_s), u"Barn"_s);
    // Groups and locations are kept apart: an identifier or a name of one kind is not found among
    // the other. Tag names are matched with case, so "shelf" does not find Shelf.
    EXPECT_FALSE(engine->groupWithID(homeID));
    EXPECT_FALSE(engine->locationWithID(kitchenID));
    EXPECT_EQ(engine->tagNamed(u"Shelf"_s)->integer(u"tag"_s), 4);
    EXPECT_FALSE(engine->tagNamed(u"shelf"_s));
    EXPECT_EQ(engine->IDForGroupNamed(u"Kitchen"_s), kitchenID);
    EXPECT_EQ(engine->IDForLocationNamed(u"Home"_s), homeID);
    EXPECT_FALSE(engine->IDForGroupNamed(u"Home"_s));
    EXPECT_FALSE(engine->IDForLocationNamed(u"Kitchen"_s));
}

TEST(IntegerTags, ALampsTagIsItsTargetReadLittleEndian)
{
    // The first byte is the lowest: 00 01 gives 256, and d0 73 d5 12 34 56 gives 0x563412d573d0.
    // Eight ff bytes read as a signed number are -1. A target that is missing or not eight bytes
    // long gives 0 and a log line.
    const struct {
        std::optional<QByteArray> mac;
        qint64 tag;
    } cases[] = {
        {QByteArray::fromHex("0100000000000000"), 1},
        {QByteArray::fromHex("0001000000000000"), 256},
        {QByteArray::fromHex("d073d51234560000"), 0x563412d573d0},
        {QByteArray::fromHex("ffffffffffffffff"), -1},
        {QByteArray::fromHex("d073d5123456"), 0},
        {QByteArray(), 0},
        {std::nullopt, 0},
    };
    for (const auto &c : cases) {
        PlistDict lamp;
        lamp.insert(u"label"_s, u"Porch"_s);
        // Leaving the key out for nullopt keeps a missing target apart from one that is present
        // but empty. Both have to end in 0.
        if (c.mac)
            lamp.insert(u"MAC"_s, *c.mac);
        StderrCapture log;
        EXPECT_EQ(EngineRoom::integerTagForLamp(lamp), c.tag) << c.tag;
        const bool logged = !log.lines().filter(u"problem making integerTag for lamp:"_s).isEmpty();
        EXPECT_EQ(logged, !c.mac || c.mac->size() != 8) << c.tag;
    }
    PlistDict group;
    EXPECT_EQ(EngineRoom::integerTagForGroup(group), 0);
    // This number is above 2^53 and odd, so a double could not hold it. It comes back exact only
    // if it stays an integer all the way.
    group.insert(u"integerId"_s, 1766000000000000001);
    EXPECT_EQ(EngineRoom::integerTagForGroup(group), 1766000000000000001);
    EXPECT_EQ(EngineRoom::integerTagForLocation(group), 1766000000000000001);
    PlistDict tag;
    tag.insert(u"tag"_s, 16);
    EXPECT_EQ(EngineRoom::integerTagForTag(tag), 16);
}

TEST_F(EngineQueries, IntegerTagsLeadBackToTheirTargetsLampFirst)
{
    buildRegistry();
    const PlistDict kitchen = *engine->groupWithID(kitchenID);
    const PlistDict barn = *engine->locationWithID(barnID);
    const qint64 lamp2 = EngineRoom::integerTagForLamp(*engine->lampWithID(lampID(2)));
    // A group and a location whose numbers collide with a lamp's and with a tag's.
    PlistDict likeLamp = engine->makeGroupWithName(u"Twin"_s);
    // The new number must be set before the group is added, so that the engine already knows it
    // under lamp 2's number.
    likeLamp.insert(u"integerId"_s, lamp2);
    engine->addGroupToKnownGroups(likeLamp);
    PlistDict likeTag = engine->makeLocationWithName(u"Four"_s);
    likeTag.insert(u"integerId"_s, 4);
    engine->addLocationToKnownLocations(likeTag);

    // Lamp 2's number is shared with the group Twin, and the lamp wins. The number 4 is shared by
    // the location Four and the tag Shelf, and the location wins. 0 stands for all lamps, while 8
    // and -1 belong to nothing.
    const struct {
        qint64 tag;
        std::optional<QString> id;
    } cases[] = {
        {0, u"0"_s},
        {lamp2, lampID(2)},
        {kitchen.integer(u"integerId"_s), kitchenID},
        {barn.integer(u"integerId"_s), barnID},
        {2, u"Desk"_s},
        {4, likeTag.string(u"id"_s)},
        {8, std::nullopt},
        {-1, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(engine->stripStyleIDforIntTag(c.tag), c.id) << c.tag;

    // The lookups for a single kind ignore collisions with the others: the same number gives lamp
    // 2 here and Twin among the groups.
    EXPECT_EQ(engine->lampForIntegerTag(lamp2)->string(u"id"_s), lampID(2));
    EXPECT_EQ(engine->groupForIntegerTag(lamp2)->string(u"label"_s), u"Twin"_s);
    EXPECT_EQ(engine->locationForIntegerTag(4)->string(u"label"_s), u"Four"_s);
    EXPECT_EQ(engine->tagForIntegerTag(4)->string(u"label"_s), u"Shelf"_s);
    EXPECT_FALSE(engine->groupForIntegerTag(4));

    // A record without "id" is logged and the search goes on to the next kind.
    PlistDict lamp = *engine->lampWithID(lampID(2));
    // This edits the live record. Its "MAC" stays, so the number still leads to this lamp first,
    // and only then is the identifier found missing and the group Twin used.
    lamp.remove(u"id"_s);
    StderrCapture log;
    EXPECT_EQ(engine->stripStyleIDforIntTag(lamp2), likeLamp.string(u"id"_s));
    EXPECT_FALSE(log.lines().filter(u"doesn't have an id!"_s).isEmpty());
    EXPECT_TRUE(log.lines().filter(u"doesn't have an id!"_s).first().startsWith(u"lamp {"_s));
}

TEST_F(EngineQueries, ALampWithoutTargetIsLoggedInEveryLookupThatPassesIt)
{
    buildRegistry();
    engine->lampWithID(lampID(1))->remove(u"MAC"_s);
    StderrCapture log;
    // Finding lamp 3 means passing lamp 1, which logs one line. The search for tag 2 passes the
    // lamps before it reaches the tags and logs the second. Taking lamp 3's own number logs
    // nothing, as its target is intact.
    EXPECT_EQ(engine->lampForIntegerTag(EngineRoom::integerTagForLamp(*engine->lampWithID(lampID(3))))
                  ->string(u"id"_s),
              lampID(3));
    EXPECT_EQ(engine->stripStyleIDforIntTag(2), u"Desk"_s);
    EXPECT_EQ(log.lines().filter(u"problem making integerTag for lamp:"_s).size(), 2);
}

} // namespace
