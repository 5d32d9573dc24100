/*
 * Feeds lamp replies to an engine and calls its record-making methods directly, then compares lamp
 * records, the known lists of groups, locations and tags, the delegate's calls, the send queue and
 * the log. A lamp must be discovered before a membership reply can change its record. The
 * dictionary got at discovery shares its contents with the engine, so later changes are read
 * through it. A known list is an empty optional until a first record enters it. Delegate calls
 * pile up until cleared, hence the clear() between steps. The embargo tests depend on real time
 * and a running event loop.
 */
#include "tests/engine/RegistryFixture.h"

#include "foundation/Log.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Sixteen bytes, the guid length of the membership payload; a record's "id" is the same bytes as
// lower-case hex.
const QByteArray guidA = QByteArray::fromHex("00112233445566778899aabbccddeeff");
const QByteArray guidB = QByteArray::fromHex("ffeeddccbbaa99887766554433221100");
const QStringList stateChanged{u"lampStatesChanged"_s};

// What differs between groups and locations.
struct MembershipCase {
    const char *name;
    quint16 reply;
    QString guidKey;
    QString lampKey;
    // Called through a member pointer, so one test body serves both lists. The result is empty,
    // not an empty array, while nothing is known.
    std::optional<PlistArray> (EngineRoom::*known)() const;
    // The calls the first lamp's report of a new record makes.
    QStringList firstReportCalls;
    QString mismatchStart;
};

// A new group is announced twice, a new location once. Later reports of a known record cost one
// call for either kind, which is why just the first report has its own column.
const MembershipCase membershipCases[] = {
    {"group", LifxMessage::DeviceStateGroup, u"groupguid"_s, u"group"_s, &EngineRoom::groupsArray,
     {u"lampStatesChanged"_s, u"lampStatesChanged"_s}, u"groups found on bulbs with matching guid's"_s},
    {"location", LifxMessage::DeviceStateLocation, u"locationguid"_s, u"location"_s, &EngineRoom::locationssArray,
     stateChanged, u"Locations found on bulbs with matching guid's"_s},
};

class EngineRecords : public RegistryFixture
{
};

TEST_F(EngineRecords, TwoLampsReportingOneGroupOrLocation)
{
    for (const MembershipCase &c : membershipCases) {
        SCOPED_TRACE(c.name);
        restart();
        const PlistDict first = discover(1);
        const PlistDict second = discover(2);
        EXPECT_FALSE((engine.get()->*c.known)());

        const quint64 updatedAt = 0x8000000000000001ull; // read back as a signed number
        receive(1, c.reply, membershipPayload(guidA, "Kitchen", updatedAt));
        EXPECT_EQ(delegate.calls(), c.firstReportCalls);
        delegate.clear();
        // The record is already known by now, so the second lamp's report makes a single call even
        // for groups: its own state changes, the known list does not.
        receive(2, c.reply, membershipPayload(guidA, "Kitchen", updatedAt));
        EXPECT_EQ(delegate.calls(), stateChanged);
        delegate.clear();
        // Both lamps already hold exactly this record, so a repeated report must stay silent.
        receive(1, c.reply, membershipPayload(guidA, "Kitchen", updatedAt));
        receive(2, c.reply, membershipPayload(guidA, "Kitchen", updatedAt));
        EXPECT_TRUE(delegate.calls().isEmpty());

        const PlistDict record = first.dict(c.lampKey);
        EXPECT_EQ(record.data(c.guidKey), guidA);
        EXPECT_EQ(record.string(u"label"_s), u"Kitchen"_s);
        // The top bit is set, so the cast yields -9223372036854775807. The stored value must be
        // the same 64 bits, neither clamped nor rounded.
        EXPECT_EQ(record.integer(u"updated_at"_s), static_cast<qint64>(updatedAt));
        EXPECT_EQ(record.string(u"id"_s), u"00112233445566778899aabbccddeeff"_s);
        // The guid, label, updated_at and id checked above, plus integerId, which is compared with
        // the known record's below.
        EXPECT_EQ(record.size(), 5);
        const std::optional<PlistArray> known = (engine.get()->*c.known)();
        ASSERT_TRUE(known);
        ASSERT_EQ(known->size(), 1);
        // Equal records, but each holder has its own: changing one leaves the others.
        PlistDict knownRecord = known->at(0).toDict();
        EXPECT_EQ(knownRecord.data(c.guidKey), guidA);
        EXPECT_EQ(knownRecord.integer(u"integerId"_s), record.integer(u"integerId"_s));
        knownRecord.insert(u"label"_s, u"Renamed"_s);
        EXPECT_EQ(first.dict(c.lampKey).string(u"label"_s), u"Kitchen"_s);
        EXPECT_EQ(second.dict(c.lampKey).string(u"label"_s), u"Kitchen"_s);
        delegate.clear();
    }
}

TEST_F(EngineRecords, ARelabelledGroupOrLocationChangesTheLampButNotTheKnownRecord)
{
    for (const MembershipCase &c : membershipCases) {
        SCOPED_TRACE(c.name);
        restart();
        const PlistDict lamp = discover(1);
        receive(1, c.reply, membershipPayload(guidB, "Upstairs", 1));
        delegate.clear();
        StderrCapture log;
        // Raised just around the two reports whose log lines are counted below, then set back to 0
        // so that later cases start from the same level.
        Log::setVerbosity(1);
        receive(1, c.reply, membershipPayload(guidB, "Attic", 2));
        receive(1, c.reply, membershipPayload(guidB, "Attic", 2));
        Log::setVerbosity(0);
        EXPECT_EQ(lamp.dict(c.lampKey).string(u"label"_s), u"Attic"_s);
        // Two reports, one call: the first changes the lamp's label to Attic, the second finds it
        // there already.
        EXPECT_EQ(delegate.calls(), stateChanged);
        EXPECT_EQ((engine.get()->*c.known)()->at(0).toDict().string(u"label"_s), u"Upstairs"_s);
        // The mismatch is judged against the known record, not the lamp's. That record still says
        // Upstairs, so the repeated report is logged again although it changes nothing.
        EXPECT_EQ(log.lines().filter(c.mismatchStart).size(), 2);
        delegate.clear();
    }
}

TEST_F(EngineRecords, RepliesThatChangeNothing)
{
    const PlistDict lamp = discover(1);
    // Gives the lamp a group it could lose, while it has no location, so the loop below covers
    // both a kept record and one that must not appear.
    receive(1, LifxMessage::DeviceStateGroup, membershipPayload(guidA, "Den", 1));
    delegate.clear();
    // The second payload is laid out by hand as 16 bytes of guid, 32 of label and 8 of time. Its
    // guid is not zero, so the label alone is the reason to reject it.
    for (const MembershipCase &c : membershipCases) {
        SCOPED_TRACE(c.name);
        StderrCapture log;
        // No group: the lamp keeps the one it had.
        receive(1, c.reply, membershipPayload(QByteArray(16, '\0'), "Den", 1));
        // A label that decodes in no way.
        receive(1, c.reply, QByteArray(16, '\x01') + QByteArray(32, '\xff') + QByteArray(8, '\0'));
        EXPECT_TRUE(delegate.calls().isEmpty());
    }
    EXPECT_EQ(lamp.dict(u"group"_s).string(u"label"_s), u"Den"_s);
    EXPECT_FALSE(lamp.contains(u"location"_s));
    EXPECT_EQ(engine->groupsArray()->size(), 1);
    EXPECT_FALSE(engine->locationssArray());

    // An unknown lamp is logged, and the record still becomes known.
    StderrCapture log;
    // Lamp 9 was never discovered. Adding to the known list therefore must not depend on finding
    // the lamp.
    receive(9, LifxMessage::DeviceStateLocation, membershipPayload(guidB, "Shed", 1));
    EXPECT_TRUE(log.lines().contains(u"don't have responding lamp id "_s + lampID(9)));
    ASSERT_TRUE(engine->locationssArray());
    EXPECT_EQ(engine->locationssArray()->at(0).toDict().string(u"label"_s), u"Shed"_s);
}

TEST_F(EngineRecords, EveryGroupAndLocationOfTheRunHasItsOwnIntegerId)
{
    QSet<qint64> seen;
    // Taken before any record of this test exists, so it is a lower bound for the ids: they start
    // from the clock, not from a small counter.
    const auto start = static_cast<qint64>(EngineRoom::nanosecondssinceepoch());
    // Checks one record against all ids noted so far, whichever method made the record, so groups
    // and locations are seen to share one sequence without repeats.
    const auto note = [&](const PlistDict &record) {
        const qint64 id = record.integer(u"integerId"_s);
        EXPECT_GE(id, start);
        EXPECT_FALSE(seen.contains(id)) << id;
        seen.insert(id);
    };
    discover(1);
    for (int i = 0; i < 50; ++i) {
        note(engine->makeGroupWithName(u"g"_s));
        note(engine->makeLocationWithName(u"l"_s));
        // Replacing the first byte by 0 to 49 gives a different guid on each pass, so each reply
        // brings a new group and with it a new integerId.
        QByteArray guid = guidA;
        guid[0] = static_cast<char>(i);
        receive(1, LifxMessage::DeviceStateGroup, membershipPayload(guid, "r", 1));
        note(engine->lampWithID(lampID(1))->dict(u"group"_s));
    }
    // A second engine of the same run does not start over.
    EngineRoom other(defaults, heldQueue());
    // The set holds 150 ids by now, three from each of the 50 passes, and the other engine's id
    // must differ from all of them.
    note(other.makeGroupWithName(u"g"_s));
}

TEST_F(EngineRecords, MadeGroupsAndLocationsAreCompleteAndKnownToNoList)
{
    const qint64 before = static_cast<qint64>(EngineRoom::nanosecondssinceepoch());
    const PlistDict group = engine->makeGroupWithName(u"Porch"_s);
    const PlistDict location = engine->makeLocationWithName(u"Home"_s);
    for (const auto &[record, guidKey] : {std::pair{group, u"groupguid"_s}, std::pair{location, u"locationguid"_s}}) {
        const QByteArray guid = record.data(guidKey);
        EXPECT_EQ(guid.size(), 16);
        EXPECT_EQ(record.string(u"id"_s), QString::fromLatin1(guid.toHex()));
        EXPECT_GE(record.integer(u"updated_at"_s), before);
        // Whole seconds, yet by the line above not earlier than the start. If before were
        // 5300000000, then 6000000000 would pass and 5000000000 would not.
        EXPECT_EQ(record.integer(u"updated_at"_s) % 1000000000, 0);
    }
    EXPECT_EQ(group.string(u"label"_s), u"Porch"_s);
    // The name does not determine the guid: a second Porch is a different group.
    EXPECT_NE(group.data(u"groupguid"_s), engine->makeGroupWithName(u"Porch"_s).data(u"groupguid"_s));
    // Making a record does not register it. A caller that wants it listed has to pass it to
    // addGroupToKnownGroups or addLocationToKnownLocations.
    EXPECT_FALSE(engine->groupsArray());
    EXPECT_FALSE(engine->locationssArray());
}

TEST_F(EngineRecords, ANewTagLabelAsksEveryLampForItsTagsAndAKnownMaskKeepsItsLabel)
{
    discover(1);
    discover(2);
    // Discovery may have queued messages of its own, so the test counts from this size instead of
    // from zero.
    const qsizetype queued = engine->sendQueue().size();
    receive(1, LifxMessage::DeviceStateTagLabels, tagLabelsPayload(4, "Desk"));
    ASSERT_TRUE(engine->tagsArray());
    const PlistDict tag = engine->tagsArray()->at(0).toDict();
    EXPECT_EQ(tag.integer(u"tag"_s), 4);
    EXPECT_EQ(tag.string(u"label"_s), u"Desk"_s);
    EXPECT_EQ(tag.string(u"id"_s), u"Desk"_s);
    EXPECT_EQ(engine->sendQueue().size(), queued + 2); // DEVICE_GETTAGS to each lamp

    // Mask 4 is known, so the other label is ignored, and mask 0 names no tag. Neither may add a
    // record or query the lamps again.
    receive(2, LifxMessage::DeviceStateTagLabels, tagLabelsPayload(4, "Table"));
    receive(2, LifxMessage::DeviceStateTagLabels, tagLabelsPayload(0, "None"));
    EXPECT_EQ(engine->tagsArray()->size(), 1);
    EXPECT_EQ(engine->tagsArray()->at(0).toDict().string(u"label"_s), u"Desk"_s);
    EXPECT_EQ(engine->sendQueue().size(), queued + 2);

    // The lamps' tag replies then point at the known records.
    receive(2, LifxMessage::DeviceStateTags, QByteArray::fromHex("0500000000000000"));
    // The reply is little-endian, so it reads as 5, bits 1 and 4. Only mask 4 has a known record;
    // bit 1 is left out of the lamp's array.
    EXPECT_EQ(engine->lampWithID(lampID(2))->array(u"tags"_s), *engine->tagsArray());
}

TEST_F(EngineRecords, NewTagsTakeTheLowestFreeBit)
{
    // A bit counts as used if any known mask contains it. With 1 and 4 known the gap at 2 is
    // taken, not 8. The last two rows are the limits: with all 64 bits covered nothing is made,
    // and with only the top bit free the mask reads back as a negative qint64.
    const struct {
        QList<quint64> knownMasks;
        std::optional<qint64> made;
    } cases[] = {
        {{}, 1},
        {{1, 2, 4}, 8},
        {{1, 4}, 2},
        {{3}, 4},                       // a mask of two bits uses both
        {{1ull << 63, 0x7fffffffffffffffull}, std::nullopt},
        {{0x7fffffffffffffffull}, static_cast<qint64>(0x8000000000000000ull)},
    };
    for (const auto &c : cases) {
        EngineRoom room(defaults, heldQueue());
        for (const quint64 mask : c.knownMasks)
            room.addTagLabelToKnownTagsForTag(QString::number(mask), mask);
        StderrCapture log;
        const std::optional<PlistDict> tag = room.makeTagWithName(u"Shelf"_s);
        // Must be an ASSERT: the lines below dereference both optionals once the empty case has
        // been skipped.
        ASSERT_EQ(tag.has_value(), c.made.has_value()) << c.knownMasks.size();
        if (!tag) {
            EXPECT_TRUE(log.lines().contains(u"unable to make new tag - 64 exist already"_s));
            continue;
        }
        EXPECT_EQ(tag->integer(u"tag"_s), *c.made);
        EXPECT_EQ(tag->string(u"label"_s), u"Shelf"_s);
        EXPECT_EQ(tag->string(u"id"_s), u"Shelf"_s);
        // The first case knows no tags, so tagsArray() is empty there and value_or supplies an
        // array of size 0.
        EXPECT_EQ(room.tagsArray().value_or(PlistArray()).size(), c.knownMasks.size()); // not added
    }
}

TEST_F(EngineRecords, TagArrayForTagsKeepsKnownOrder)
{
    // Added out of numeric order, so that a result sorted by mask would differ from one in known
    // order.
    for (const quint64 mask : {4ull, 2ull, 1ull, 8ull})
        engine->addTagLabelToKnownTagsForTag(QString::number(mask), mask);
    const auto labels = [&](quint64 mask) {
        QStringList out;
        for (const PlistValue &tag : engine->tagArrayForTags(mask).values())
            out.append(tag.toDict().string(u"label"_s));
        return out;
    };
    // 5 is 4 + 1, and 4 was added first. Below, mask 0 matches nothing, and bits without a known
    // tag add nothing.
    EXPECT_EQ(labels(5), (QStringList{u"4"_s, u"1"_s}));
    EXPECT_EQ(labels(0), QStringList());
    EXPECT_EQ(labels(~0ull), (QStringList{u"4"_s, u"2"_s, u"1"_s, u"8"_s}));
}

// A full list makes room by dropping its oldest record that no lamp holds; when every
// record is held, the new one is refused.
TEST_F(EngineRecords, FullKnownListsDropTheOldestRecordNoLampHolds)
{
    discover(1);
    std::optional<PlistDict> firstGroup, firstLocation;
    PlistArray everyTag;
    // Labels count up from 0, so they show the age of a record. Tag masks start at 1, since a mask
    // of 0 is not accepted as a tag.
    for (qsizetype i = 0; i < EngineRoom::knownRecordCap; ++i) {
        const PlistDict group = engine->makeGroupWithName(QString::number(i));
        const PlistDict location = engine->makeLocationWithName(QString::number(i));
        engine->addGroupToKnownGroups(group);
        engine->addLocationToKnownLocations(location);
        engine->addTagLabelToKnownTagsForTag(QString::number(i), static_cast<quint64>(i + 1));
        if (i == 0) {
            firstGroup = group;
            firstLocation = location;
        }
    }
    // Lamp 1 is in the oldest group and location, and carries every tag.
    engine->addGroupToLampWithID(*firstGroup, lampID(1));
    engine->addLocationToLampWithID(*firstLocation, lampID(1));
    // The lamp gets a deep copy, so its tag records are separate objects from the listed ones.
    // They must still count as held.
    engine->getRespondingLampWithID(lampID(1))->insert(u"tags"_s, engine->tagsArray()->deepCopy());

    StderrCapture log;
    engine->addGroupToKnownGroups(engine->makeGroupWithName(u"one more"_s));
    engine->addLocationToKnownLocations(engine->makeLocationWithName(u"one more"_s));
    // This mask is not in the list yet, so the refusal comes from the full list and not from a
    // known mask. The label carries an escape character to show how it is logged.
    engine->addTagLabelToKnownTagsForTag(u"one more\x1b[2J"_s, 1ull << 40);
    const auto labels = [](const std::optional<PlistArray> &list) {
        QStringList out;
        for (const PlistValue &record : list->values())
            out.append(record.toDict().string(u"label"_s));
        return out;
    };
    for (const auto &list : {engine->groupsArray(), engine->locationssArray()}) {
        ASSERT_EQ(list->size(), EngineRoom::knownRecordCap);
        EXPECT_EQ(labels(list).first(), u"0"_s); // held: kept
        EXPECT_FALSE(labels(list).contains(u"1"_s)); // the oldest that no lamp holds
        EXPECT_EQ(labels(list).last(), u"one more"_s);
    }
    EXPECT_EQ(engine->tagsArray()->size(), EngineRoom::knownRecordCap);
    EXPECT_FALSE(labels(engine->tagsArray()).contains(u"one more\x1b[2J"_s));
    const QStringList refused = log.lines().filter(u"is not kept"_s);
    // One line, for the tag: the group and the location found room by dropping record 1.
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].contains(u"\"one more\\x1b[2J\""_s)) << refused[0].toStdString(); // escaped
}

class EngineEmbargo : public RegistryFixture
{
protected:
    // The duration is how long an embargo lasts in these tests.
    EngineEmbargo() : RegistryFixture(std::chrono::milliseconds(1000)) {}
};

TEST_F(EngineEmbargo, GroupRepliesAreDroppedWhileLocationRepliesApply)
{
    const PlistDict lamp = discover(1);
    engine->imposeTemporaryEmbargo();
    EXPECT_TRUE(engine->embargoGroupsAndLocations());
    receive(1, LifxMessage::DeviceStateGroup, membershipPayload(guidA, "Den", 1));
    receive(1, LifxMessage::DeviceStateLocation, membershipPayload(guidB, "Home", 1));
    EXPECT_FALSE(lamp.contains(u"group"_s));
    EXPECT_FALSE(engine->groupsArray());
    EXPECT_EQ(lamp.dict(u"location"_s).string(u"label"_s), u"Home"_s);

    // qWaitFor keeps the event loop running, which the timed lifting needs; 3000 is just the limit
    // for giving up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine->embargoGroupsAndLocations(); }, 3000));
    // The same reply as before now applies, so dropping it left nothing behind that would make it
    // look already handled.
    receive(1, LifxMessage::DeviceStateGroup, membershipPayload(guidA, "Den", 1));
    EXPECT_EQ(lamp.dict(u"group"_s).string(u"label"_s), u"Den"_s);
}

TEST_F(EngineEmbargo, ALaterCallNeitherCancelsNorExtendsAnEarlierOne)
{
    restart(std::chrono::milliseconds(2000)); // wide margins for a loaded machine
    QElapsedTimer clock;
    clock.start();
    engine->imposeTemporaryEmbargo();
    QTest::qWait(1000); // half-way through the first embargo
    engine->imposeTemporaryEmbargo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine->embargoGroupsAndLocations(); }, 5000));
    // The first embargo should end near 2000. An end near 1000 would mean the second call
    // cancelled it, one near 3000 that it was extended.
    EXPECT_GE(clock.elapsed(), 1950);
    EXPECT_LT(clock.elapsed(), 2800); // an extended embargo would last until 3000
    // Each call's lifting runs in any case: the second one's ends a third embargo early.
    engine->imposeTemporaryEmbargo();
    // The third embargo starts near 2000 and would end by itself near 4000. This wait gives up
    // near 3900, so it can succeed only through the second call's lifting, due near 3000.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !engine->embargoGroupsAndLocations(); }, 1900));
}

TEST(EngineEmbargoOnSockets, HeartbeatAsksForNoGroupOrLocationUnderEmbargo)
{
    // Declared before the defaults stored in it, so the directory is removed after they are
    // destroyed.
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(u"defaults.plist"_s));
    defaults.setValue(u"heartbeatSpeed"_s, 10.0); // a pass of 0.3 s
    PortListener hub(u"127.0.0.140"_s);
    PortListener lamp(u"127.0.0.141"_s);
    ASSERT_TRUE(hub.isBound() && lamp.isBound());
    EngineRoom::Options options;
    options.broadcastAddress = u"127.0.0.140"_s;
    EngineRoom engine(defaults, options);
    // The service payload is one byte of service, then the port as a 32-bit little-endian number:
    // 56700 is 0xdd7c, stored as 7c dd 00 00.
    QByteArray service(5, '\0');
    service[0] = 1;
    qToLittleEndian<quint32>(56700, service.data() + 1);
    engine.udpSocketDidReceiveDataFromAddress(
        replyDatagram(LifxMessage::DeviceStateService, QByteArray::fromHex("d073d50000410000"), service),
        QHostAddress(u"127.0.0.141"_s), 56700);
    const auto asked = [&](quint16 type) { return lamp.typesReceived().count(type); };

    // Imposed before the heartbeat starts, so that even its first pass runs under the embargo.
    engine.imposeTemporaryEmbargo();
    engine.startHeartbeat();
    // Waiting for four light queries proves that the heartbeat reaches this lamp. Without that,
    // the zero counts below would also hold if nothing had been sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked(LifxMessage::LightGet) >= 4; }, 5000));
    EXPECT_EQ(asked(LifxMessage::DeviceGetGroup), 0);
    EXPECT_EQ(asked(LifxMessage::DeviceGetLocation), 0);

    engine.liftEmbargoOnGroupsAndLocations();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return asked(LifxMessage::DeviceGetGroup) > 0 && asked(LifxMessage::DeviceGetLocation) > 0; }, 5000));
    engine.stopHeartbeat();
}

} // namespace
