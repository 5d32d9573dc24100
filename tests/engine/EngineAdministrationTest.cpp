// Making, editing and removing groups, locations and tags: the datagrams each lamp is
// sent (queued or at once), the records changed before any reply, the alerts and the
// embargo.
#include "engine/StripIdentity.h"
#include "foundation/Log.h"
#include "tests/engine/RegistryFixture.h"
#include "tests/support/RecordingAlerts.h"

#include <QDateTime>
#include <QTest>

#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// Carries just the two things the engine asks of a strip, each fixed when it is made, so a test
// can name a lamp, a group or a zone without any user interface.
class StandInStrip final : public StripIdentity
{
public:
    StandInStrip(QString id, bool group) : m_id(std::move(id)), m_group(group) {}
    bool isGroup() const override { return m_group; }
    QString getID() const override { return m_id; }

private:
    QString m_id;
    bool m_group;
};

// One datagram as a lamp received it, with the header cut away: offsets into the payload therefore
// count from the first byte after the header.
struct Sent {
    quint16 type;
    QByteArray payload;
};

// The payload must reach at least eight bytes past the offset. Reading the full 64 bits matters
// for times in nanoseconds, which do not fit in 32.
quint64 u64At(const QByteArray &bytes, qsizetype offset)
{
    return qFromLittleEndian<quint64>(bytes.constData() + offset);
}

// Labels travel in a field of 32 bytes filled up with zero bytes. The text ends at the first zero,
// and a label that fills the field has none and is returned whole.
QByteArray labelAt(const QByteArray &payload, qsizetype offset)
{
    QByteArray field = payload.mid(offset, 32);
    return field.left(field.indexOf('\0') < 0 ? field.size() : field.indexOf('\0'));
}

// Sixteen equal bytes, so two identifiers made from different characters can never be equal.
QByteArray guid(char fill)
{
    return QByteArray(16, fill);
}

// Group and location tests share their bodies.
struct MembershipKind {
    // Becomes the ending of the test's name, so it has to be unique and made of letters and
    // digits.
    const char *name;
    QString lampKey;
    QString guidKey;
    quint16 stateType;
    quint16 setType;
    // These are pointers to members of the engine, called through engine.get() with the ->*
    // operator. They let one test body drive either the group or the location methods.
    void (EngineRoom::*make)(const QList<const StripIdentity *> &, const QString &);
    void (EngineRoom::*edit)(const QString &, const QList<const StripIdentity *> &);
    void (EngineRoom::*remove)(const QString &);
    std::optional<PlistDict> (EngineRoom::*known)(const QString &) const;
    QString alertTitle;
    QString alertText;
    QString failureTitle;
    QString deletedTitle;
    QString deletedText;
};

// The two tables must stay parallel. A test body takes its keys, message types and alert texts
// from here, so a value copied from the wrong kind would make the test check the wrong record.
const MembershipKind groupKind{"group", u"group"_s, u"groupguid"_s, LifxMessage::DeviceStateGroup,
                               LifxMessage::DeviceSetGroup, &EngineRoom::makeGroupNamed, &EngineRoom::editGroupLamps,
                               &EngineRoom::removeGroupWithID, &EngineRoom::groupWithID, u"Edit Group Successful"_s,
                               u"Group Kitchen updated"_s, u"Edit Group Failed"_s, u"Delete Group Successful"_s,
                               u"Group Kitchen deleted"_s};
const MembershipKind locationKind{"location", u"location"_s, u"locationguid"_s, LifxMessage::DeviceStateLocation,
                                  LifxMessage::DeviceSetLocation, &EngineRoom::makeLocationNamed,
                                  &EngineRoom::editLocationLamps, &EngineRoom::removeLocationWithID,
                                  &EngineRoom::locationWithID, u"Edit Location Successful"_s,
                                  u"Location Kitchen updated"_s, u"Edit Location Failed"_s,
                                  u"Delete Location Successful"_s, u"Location Kitchen deleted"_s};

// Three lamps, 1 to 3, with listeners at their addresses; the queue is held, so what a
// lamp has received is what went out at once until sendQueued() lets the queue run.
class EngineAdministration : public RegistryFixture
{
protected:
    EngineAdministration() : RegistryFixture(std::chrono::milliseconds(200))
    {
        for (int n = 1; n <= 3; ++n) {
            listeners[n] = std::make_unique<PortListener>(u"127.0.0.%1"_s.arg(60 + n));
            EXPECT_TRUE(listeners[n]->isBound());
            PlistDict lamp = discover(n);
            // The returned dictionary refers to the engine's own record, so the label put in here
            // is the one the engine later logs.
            lamp.insert(u"label"_s, u"Lamp %1"_s.arg(n));
        }
        // The queue is emptied and the result thrown away, so each test starts with nothing
        // waiting and nothing unread.
        sendQueued(); // the new lamps' first requests
        for (int n = 1; n <= 3; ++n)
            sent(n);
        engine->setAlertPresenter(&presenter);
    }
    // The verbosity is shared by the whole process, so a test that raised it must not leave it
    // raised for the next.
    ~EngineAdministration() override { Log::setVerbosity(0); }

    // The lamp must be known, as the result is dereferenced unchecked. What comes back is a handle
    // on the live record and not a snapshot: a later call on the engine shows through it, and
    // inserting into it changes the registry.
    PlistDict lamp(int n) const { return *engine->getRespondingLampWithID(lampID(n)); }
    const StripIdentity *lampStrip(int n)
    {
        // A list never moves its elements, so the pointers returned earlier stay valid when more
        // strips are added in the same argument list. A vector could move them.
        return &strips.emplace_back(lampID(n), false);
    }

    // Lets the queue send everything waiting, and the lamps read it.
    void sendQueued()
    {
        engine->startQueingSystem();
        // An empty queue only means that the last datagram has been taken from it, so the two
        // steps after this one are needed before a lamp's messages may be counted.
        EXPECT_TRUE(QTest::qWaitFor([&] { return engine->sendQueue().size() == 0; }, 5000));
        engine->stopQueingSystem(); // joins the queue's thread: its last datagram is out
        settle();
    }

    // Until every lamp has read what was sent to it so far.
    void settle()
    {
        for (const auto &[n, listener] : listeners)
            EXPECT_TRUE(listener->settle()) << n;
    }

    // What lamp n has received since the last call, without the polls.
    QList<Sent> sent(int n)
    {
        QList<Sent> out;
        const auto received = listeners[n]->received();
        for (qsizetype i = seen[n]; i < received.size(); ++i) {
            const QByteArray &d = received[i].data;
            // The header is 36 bytes long, with the type in two bytes at offset 32; the payload
            // starts at 36.
            const auto type = qFromLittleEndian<quint16>(d.constData() + 32);
            if (type != LifxMessage::DeviceGetTags && type != LifxMessage::LightGet)
                out.append({type, d.mid(36)});
        }
        // The mark moves past everything received, the skipped polls included, so a second call
        // returns only what came in between. Tests call this once and drop the result to start
        // from a clean count.
        seen[n] = received.size();
        return out;
    }

    // Plays a lamp's reply, so the engine learns of the group or location in the way it does from
    // a real lamp.
    void joinMembership(const MembershipKind &kind, int n, const QByteArray &id, const QByteArray &label)
    {
        receive(n, kind.stateType, membershipPayload(id, label, 1000));
    }
    // The label always arrives from lamp 1, whichever lamps carry the tag. A label makes the tag
    // known, but puts it on no lamp.
    void learnTag(quint64 mask, const QByteArray &label) { receive(1, LifxMessage::DeviceStateTagLabels, tagLabelsPayload(mask, label)); }
    // The mask has one bit for each tag, so 1 | 8 reports the tags with values 1 and 8 together.
    // It goes out as eight bytes, lowest first.
    void giveTags(int n, quint64 mask)
    {
        QByteArray p(8, '\0');
        qToLittleEndian(mask, p.data());
        receive(n, LifxMessage::DeviceStateTags, p);
    }
    // Values keep the order of the lamp's list, so a newly added tag is expected last even when
    // its value is smaller than those before it.
    QList<qint64> tagValues(int n) const
    {
        QList<qint64> values;
        for (const PlistValue &tag : lamp(n).array(u"tags"_s).values())
            values.append(tag.toDict().integer(u"tag"_s));
        return values;
    }

    std::map<int, std::unique_ptr<PortListener>> listeners;
    // A lamp not yet asked about has no entry; the first lookup creates one at zero, so counting
    // starts with its first datagram.
    std::map<int, qsizetype> seen;
    std::list<StandInStrip> strips;
    RecordingAlerts presenter;
};

// The parameter is a pointer to one of the two constant tables above, which outlive every test.
class EngineMembershipAdministration : public EngineAdministration,
                                       public ::testing::WithParamInterface<const MembershipKind *>
{
};

// The list mixes two lamps with a group, a zone of lamp 3 and a null pointer. Only the two lamps
// may be changed: lamp 3 ends up with no membership, as the zone's identifier is not a lamp's.
TEST_P(EngineMembershipAdministration, MakingQueuesTheNewRecordToEachLampAndRecordsItAtOnce)
{
    const MembershipKind &kind = *GetParam();
    const StandInStrip groupStrip(u"0"_s, true);
    const StandInStrip zoneStrip(lampID(3) + u"-2"_s, false);
    (engine.get()->*kind.make)({lampStrip(1), &groupStrip, lampStrip(2), &zoneStrip, nullptr}, u"Den"_s);

    EXPECT_TRUE(engine->embargoGroupsAndLocations());
    const PlistDict made = lamp(1).dict(kind.lampKey);
    EXPECT_EQ(made.string(u"label"_s), u"Den"_s);
    // The GUID is made by the engine and cannot be known beforehand, so the test checks its length
    // here and later that the lamps were sent this very one.
    EXPECT_EQ(made.data(kind.guidKey).size(), 16);
    EXPECT_EQ(lamp(2).dict(kind.lampKey), made);
    EXPECT_FALSE(lamp(3).contains(kind.lampKey));
    EXPECT_EQ((engine.get()->*kind.known)(made.string(u"id"_s)), made);
    EXPECT_TRUE(presenter.asked.isEmpty());

    EXPECT_TRUE(sent(1).isEmpty()); // assignments wait in the queue
    sendQueued();
    for (int n : {1, 2}) {
        const QList<Sent> got = sent(n);
        ASSERT_EQ(got.size(), 1) << n;
        EXPECT_EQ(got[0].type, kind.setType);
        // The payload is 16 bytes of GUID, 32 of label and 8 of time, which puts the label at
        // offset 16 and the time at 48.
        EXPECT_EQ(got[0].payload.left(16), made.data(kind.guidKey));
        EXPECT_EQ(labelAt(got[0].payload, 16), "Den");
        EXPECT_EQ(static_cast<qint64>(u64At(got[0].payload, 48)), made.integer(u"updated_at"_s));
    }
    EXPECT_TRUE(sent(3).isEmpty());
    // The embargo ends by itself; no call lifts it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !engine->embargoGroupsAndLocations(); }, 2000));
}

// The test starts with lamps 1 and 2 in the edited record and lamp 3 in another. Choosing 2 and 3
// covers all three outcomes at once: lamp 1 leaves, lamp 2 stays and is sent the record again, and
// lamp 3 moves over.
TEST_P(EngineMembershipAdministration, EditingAssignsTheChosenLampsAndSendsTheOthersTheZeroRecord)
{
    const MembershipKind &kind = *GetParam();
    const QString id = LifxFrame::idFromMac(guid('\x11'));
    joinMembership(kind, 1, guid('\x11'), "Kitchen");
    joinMembership(kind, 2, guid('\x11'), "Kitchen");
    joinMembership(kind, 3, guid('\x22'), "Attic");
    // Whole seconds turned into nanoseconds. A stamp made within the same second can equal this
    // value, so the checks below allow equality.
    const qint64 before = QDateTime::currentSecsSinceEpoch() * 1000000000;

    // Runs while the alert is up, which shows that the records are already changed by the time the
    // user is told.
    presenter.whileShown = [&] { EXPECT_FALSE(lamp(1).contains(kind.lampKey)); };
    (engine.get()->*kind.edit)(id, {lampStrip(2), lampStrip(3)});

    EXPECT_TRUE(engine->embargoGroupsAndLocations());
    EXPECT_EQ(presenter.asked, (QList<RecordingAlerts::Alert>{{kind.alertTitle, kind.alertText, {u"OK"_s}}}));
    const PlistDict known = *(engine.get()->*kind.known)(id);
    EXPECT_GE(known.integer(u"updated_at"_s), before);
    // Both chosen lamps must hold exactly the record the engine now knows, with its new time, and
    // not the older one they reported.
    EXPECT_EQ(lamp(2).dict(kind.lampKey), known);
    EXPECT_EQ(lamp(3).dict(kind.lampKey), known);

    sendQueued();
    for (int n : {2, 3}) {
        const QList<Sent> got = sent(n);
        ASSERT_EQ(got.size(), 1) << n;
        EXPECT_EQ(got[0].payload.left(16), guid('\x11'));
        EXPECT_EQ(labelAt(got[0].payload, 16), "Kitchen");
    }
    const QList<Sent> zero = sent(1);
    ASSERT_EQ(zero.size(), 1);
    EXPECT_EQ(zero[0].type, kind.setType);
    EXPECT_EQ(zero[0].payload.left(48), QByteArray(48, '\0')); // zero GUID, empty label
    // Even the record that clears a lamp carries the time of the edit; only its first 48 bytes, 16
    // of GUID and 32 of label, are zero.
    const auto updatedAt = static_cast<qint64>(u64At(zero[0].payload, 48));
    EXPECT_GE(updatedAt, before); // the whole 64-bit time in nanoseconds
    EXPECT_LE(updatedAt, QDateTime::currentSecsSinceEpoch() * 1000000000);
}

// Removal sends every member the zero record, as an edit that chooses nobody from the group would,
// but it also makes the engine forget the identifier.
TEST_P(EngineMembershipAdministration, RemovingEmptiesTheRecordThenReportsTheDeletion)
{
    const MembershipKind &kind = *GetParam();
    const QString id = LifxFrame::idFromMac(guid('\x11'));
    for (int n = 1; n <= 3; ++n)
        joinMembership(kind, n, guid('\x11'), "Kitchen");
    // The record must be gone before the alert appears, so nobody reading the message can still
    // find what it says was deleted.
    presenter.whileShown = [&] { EXPECT_FALSE((engine.get()->*kind.known)(id)); };

    (engine.get()->*kind.remove)(id);

    EXPECT_EQ(presenter.asked, (QList<RecordingAlerts::Alert>{{kind.deletedTitle, kind.deletedText, {u"OK"_s}}}));
    sendQueued();
    for (int n = 1; n <= 3; ++n) {
        EXPECT_FALSE(lamp(n).contains(kind.lampKey)) << n;
        const QList<Sent> got = sent(n);
        ASSERT_EQ(got.size(), 1) << n;
        EXPECT_EQ(got[0].payload.left(16), QByteArray(16, '\0')) << n;
    }
}

// The edit of an identifier no known record has cannot do what was asked, and says so.
TEST_P(EngineMembershipAdministration, AnUnknownIdentifierStillClearsLampsRecordedWithItAndReportsFailure)
{
    const MembershipKind &kind = *GetParam();
    const QString id = LifxFrame::idFromMac(guid('\x11')); // never known
    // The membership is written straight into the lamp's record, past the engine's message
    // handling, so the lamp names an identifier the engine itself does not know.
    PlistDict stale;
    stale.insert(u"id"_s, id);
    stale.insert(kind.guidKey, guid('\x11'));
    stale.insert(u"label"_s, u"Old"_s);
    lamp(1).insert(kind.lampKey, stale);

    (engine.get()->*kind.edit)(id, {lampStrip(2)});

    EXPECT_FALSE(lamp(1).contains(kind.lampKey));
    EXPECT_FALSE(lamp(2).contains(kind.lampKey)); // nothing to assign
    ASSERT_EQ(presenter.asked.size(), 1);
    EXPECT_EQ(presenter.asked[0].title, kind.failureTitle);
    // With no known record there is no label to show, so the alert names the identifier.
    EXPECT_TRUE(presenter.asked[0].text.contains(id));
    sendQueued();
    // One datagram for lamp 1, which clears it, and none for lamp 2, which was chosen but could be
    // given nothing.
    EXPECT_EQ(sent(1).size(), 1);
    EXPECT_TRUE(sent(2).isEmpty());
}

// Runs each of the tests above once for groups and once for locations; the function supplies the
// ending of each test's name.
INSTANTIATE_TEST_SUITE_P(Kinds, EngineMembershipAdministration, ::testing::Values(&groupKind, &locationKind),
                         [](const auto &param) { return std::string(param.param->name); });

TEST_F(EngineAdministration, ANewTagTakesTheLowestFreeBitAndGoesOutAtOnce)
{
    // The bits for 1, 2 and 8 are taken, so the lowest free one is 4. The gap shows that the
    // engine fills holes and does not simply go on to 16.
    learnTag(1, "One");
    learnTag(2, "Two");
    learnTag(8, "Eight");
    giveTags(1, 1 | 8);
    const StandInStrip groupStrip(u"0"_s, true);

    engine->makeTagNamed({lampStrip(1), &groupStrip, lampStrip(2)}, u"Four"_s);

    EXPECT_TRUE(engine->embargoGroupsAndLocations());
    EXPECT_TRUE(presenter.asked.isEmpty());
    const auto four = engine->tagNamed(u"Four"_s);
    ASSERT_TRUE(four);
    EXPECT_EQ(four->integer(u"tag"_s), 4);
    // The new tag goes to the end of the list although 4 is less than 8.
    EXPECT_EQ(tagValues(1), (QList<qint64>{1, 8, 4}));
    EXPECT_EQ(tagValues(2), (QList<qint64>{4}));
    // These datagrams do not pass through the held queue, so the test waits for them to arrive
    // instead of calling sendQueued().
    ASSERT_TRUE(QTest::qWaitFor([&] { return listeners[2]->received().size() >= seen[2] + 2; }, 2000));
    settle();
    const struct {
        int lamp;
        // The lamp's whole set of tags and not just the new one: 1 + 8 + 4 = 13 for lamp 1, and 4
        // for lamp 2, which had none.
        quint64 mask;
    } expected[] = {{1, 13}, {2, 4}};
    for (const auto &e : expected) {
        const QList<Sent> got = sent(e.lamp);
        ASSERT_EQ(got.size(), 2) << e.lamp;
        // The mask comes first and the label second, and the order is part of what is checked.
        EXPECT_EQ(got[0].type, LifxMessage::DeviceSetTags);
        EXPECT_EQ(u64At(got[0].payload, 0), e.mask);
        EXPECT_EQ(got[1].type, LifxMessage::DeviceSetTagLabels);
        EXPECT_EQ(u64At(got[1].payload, 0), 4u);
        EXPECT_EQ(labelAt(got[1].payload, 8), "Four");
    }
    EXPECT_TRUE(sent(3).isEmpty());
}

// The mask has 64 bits, and the loop takes them all, from 1 up to 2 to the power of 63. A further
// tag then changes nothing: it is not known, lamp 1 gets no tags list, and nothing is queued, sent
// or shown.
TEST_F(EngineAdministration, WithEveryBitTakenNoTagIsMade)
{
    for (int bit = 0; bit < 64; ++bit)
        engine->addTagLabelToKnownTagsForTag(u"T%1"_s.arg(bit), quint64(1) << bit);
    sendQueued();
    // Whatever filling the table caused to be sent is dropped, so the check at the end sees only
    // what makeTagNamed did.
    sent(1);

    engine->makeTagNamed({lampStrip(1)}, u"Extra"_s);

    EXPECT_FALSE(engine->tagNamed(u"Extra"_s));
    EXPECT_FALSE(lamp(1).contains(u"tags"_s));
    EXPECT_EQ(engine->sendQueue().size(), 0);
    settle();
    EXPECT_TRUE(sent(1).isEmpty());
    EXPECT_TRUE(presenter.asked.isEmpty());
}

TEST_F(EngineAdministration, EditingATagSetsTheChosenAndClearsItFromEveryOtherList)
{
    learnTag(1, "One");
    learnTag(4, "Four");
    giveTags(1, 1);
    giveTags(2, 4); // carries only another tag
    giveTags(3, 1 | 4);
    sendQueued();
    for (int n = 1; n <= 3; ++n)
        sent(n);

    // Lamps 3 and 1 already have the tag, so this edit must change no list. They are named in
    // reverse to show that the order of choosing does not matter.
    engine->editTagLamps(u"One"_s, {lampStrip(3), lampStrip(1)});
    EXPECT_EQ(presenter.asked, (QList<RecordingAlerts::Alert>{{u"Edit Tag Successful"_s, u"Tag One updated"_s, {u"OK"_s}}}));
    EXPECT_EQ(tagValues(1), (QList<qint64>{1})); // a lamp that stays in the tag holds it once
    EXPECT_EQ(tagValues(3), (QList<qint64>{1, 4}));

    engine->editTagLamps(u"One"_s, {lampStrip(2)});
    EXPECT_TRUE(tagValues(1).isEmpty());
    // Lamp 2 keeps its other tag and gets this one at the end, while lamp 3 loses it and keeps the
    // 4.
    EXPECT_EQ(tagValues(2), (QList<qint64>{4, 1}));
    EXPECT_EQ(tagValues(3), (QList<qint64>{4}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listeners[3]->received().size() >= seen[3] + 2; }, 2000));
    settle();
    // Lamp 2 is first sent its unchanged mask, then the tag added.
    const QList<quint64> masks[] = {{1, 0}, {4, 5}, {5, 4}};
    // Each edit sends each lamp one mask. Lamp 1 is sent 1 and then 0, and lamp 3 is sent 1 + 4 =
    // 5 and then 4.
    for (int n = 1; n <= 3; ++n) {
        QList<quint64> got;
        for (const Sent &s : sent(n)) {
            EXPECT_EQ(s.type, LifxMessage::DeviceSetTags);
            got.append(u64At(s.payload, 0));
        }
        EXPECT_EQ(got, masks[n - 1]) << n;
    }
    EXPECT_TRUE(engine->embargoGroupsAndLocations());
}

// Lamps that stay in a tag through repeated edits hold it once: listed once, sent one
// datagram by the tag's power command, and weighed once in its roll-up.
TEST_F(EngineAdministration, RepeatedTagEditsNeverRecordATagTwice)
{
    learnTag(1, "One");
    learnTag(4, "Four");
    giveTags(1, 1);
    giveTags(3, 1 | 4);
    for (int edit = 0; edit < 3; ++edit)
        engine->editTagLamps(u"One"_s, {lampStrip(3), lampStrip(1)});
    EXPECT_EQ(tagValues(1), (QList<qint64>{1}));
    EXPECT_EQ(tagValues(3), (QList<qint64>{1, 4}));
    // Members follow the order of the lamps and not the order in which they were chosen.
    const PlistArray members = engine->lightsArrayForTag(u"One"_s);
    ASSERT_EQ(members.size(), 2);
    // The array must hold the engine's own records. A copy would be equal today but would miss
    // later changes to the lamp.
    EXPECT_TRUE(members.at(0).toDict().isSameObject(lamp(1)));
    EXPECT_TRUE(members.at(1).toDict().isSameObject(lamp(3)));
}

TEST_F(EngineAdministration, RemovingATagClearsItEverywhereThenBlanksItsLabel)
{
    learnTag(1, "One");
    learnTag(2, "Two");
    giveTags(1, 1);
    giveTags(2, 1 | 2);
    sendQueued();
    for (int n = 1; n <= 3; ++n)
        sent(n);
    // By the time the alert is up the name no longer leads to a tag.
    presenter.whileShown = [&] { EXPECT_FALSE(engine->tagNamed(u"One"_s)); };

    engine->removeTag(u"One"_s);

    EXPECT_EQ(presenter.asked, (QList<RecordingAlerts::Alert>{{u"Delete Tag Successful"_s, u"Tag One deleted"_s, {u"OK"_s}}}));
    EXPECT_TRUE(engine->tagNamed(u"Two"_s));
    EXPECT_EQ(tagValues(2), (QList<qint64>{2}));
    // Lamp 3 has no tags list and gets only the label message, so one new datagram is enough to
    // wait for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listeners[3]->received().size() > seen[3]; }, 2000));
    settle();
    // Lamps with a tags list get their mask without the bit, then every lamp the blank
    // label for the bit.
    const QList<std::pair<quint16, quint64>> expected[] = {
        {{LifxMessage::DeviceSetTags, 0}, {LifxMessage::DeviceSetTagLabels, 1}},
        {{LifxMessage::DeviceSetTags, 2}, {LifxMessage::DeviceSetTagLabels, 1}},
        {{LifxMessage::DeviceSetTagLabels, 1}}, // no tags list
    };
    for (int n = 1; n <= 3; ++n) {
        QList<std::pair<quint16, quint64>> got;
        for (const Sent &s : sent(n)) {
            // Both kinds of message begin with an eight-byte mask, but it means different things:
            // for the tags it is what the lamp still has, for the label it is the bit being
            // blanked.
            got.append({s.type, u64At(s.payload, 0)});
            if (s.type == LifxMessage::DeviceSetTagLabels) {
                EXPECT_EQ(labelAt(s.payload, 8), "") << n;
            }
        }
        EXPECT_EQ(got, expected[n - 1]) << n;
    }
}

// Each row runs an operation at one verbosity and says whether its line may appear. The thresholds
// differ between similar operations: at 2 the line for editing a group is shown and the one for
// editing a location is not.
TEST_F(EngineAdministration, LogLinesAppearFromTheirVerbosity)
{
    const QString id = LifxFrame::idFromMac(guid('\x11'));
    // The group and the location get the same GUID, so one identifier serves the rows for both.
    joinMembership(groupKind, 1, guid('\x11'), "Kitchen");
    joinMembership(locationKind, 1, guid('\x11'), "Kitchen");
    const struct {
        int verbosity;
        std::function<void()> operation;
        QString line;
        bool shown;
    } cases[] = {
        {2, [&] { engine->makeGroupNamed({}, u"Den"_s); }, u"Engine room instructed to make group Den with: ()"_s, false},
        {3, [&] { engine->makeLocationNamed({lampStrip(2)}, u"Den"_s); },
         u"Engine room instructed to make location Den with: (%1)"_s.arg(lampID(2)), true},
        {2, [&] { engine->editGroupLamps(id, {lampStrip(2)}); },
         u"Engine room instructed to edit group %1 with: (%2)"_s.arg(id, lampID(2)), true},
        {2, [&] { engine->editLocationLamps(id, {}); }, u"Engine room instructed to edit location %1 with: ()"_s.arg(id),
         false},
        {3, [&] { engine->removeTag(u"Gone"_s); }, u"Engine room instructed to remove tag Gone"_s, true},
        {2, [&] { engine->removeTag(u"Gone"_s); }, u"Engine room instructed to remove tag Gone"_s, false},
        {2, [&] { engine->removeGroupWithID(id); }, u"Engine room instructed to remove group %1"_s.arg(id), false},
    };
    // The rows share one engine and run in order, so each works on the records the rows before it
    // left behind.
    for (const auto &c : cases) {
        Log::setVerbosity(c.verbosity);
        // Made anew for each row, so a line logged by an earlier operation cannot satisfy a later
        // check.
        StderrCapture log;
        c.operation();
        EXPECT_EQ(log.lines().contains(c.line), c.shown) << c.line.toStdString() << " at " << c.verbosity;
    }

    // Lamps leaving a group or location, at verbosity 3.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine->embargoGroupsAndLocations(); }, 2000));
    // The embargo set by the rows above has to be over before these reports are received, so that
    // the engine takes up the new memberships.
    joinMembership(groupKind, 3, guid('\x33'), "Porch");
    joinMembership(locationKind, 3, guid('\x33'), "Porch");
    Log::setVerbosity(3);
    StderrCapture log;
    // An empty list of chosen lamps makes every member leave, here lamp 3 alone.
    engine->editGroupLamps(LifxFrame::idFromMac(guid('\x33')), {});
    engine->editLocationLamps(LifxFrame::idFromMac(guid('\x33')), {});
    const QStringList lines = log.lines();
    for (const QString &line : {u"removing group from lamp Lamp 3"_s, u"sending zero group to lamp Lamp 3"_s,
                                u"removing location from lamp Lamp 3"_s})
        EXPECT_TRUE(lines.contains(line)) << line.toStdString();
    // At this verbosity the group edit logs both the removal and the sending, but the location
    // edit only the removal.
    EXPECT_FALSE(lines.contains(u"sending zero location to lamp Lamp 3"_s));
}

} // namespace
