// Lamp commands on real sockets: the exact datagrams each form sends to listeners on
// 127.0.0.x, and what the records hold afterwards.
#include "engine/EngineRoom.h"
#include "engine/LifxFrame.h"
#include "engine/LifxMessage.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/RegistryFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>

#include <map>

using namespace Qt::StringLiterals;

namespace {

using LifxUnits::WireColour;

// Each call builds a fresh dictionary, so a test can write settings or a record inline and hand
// them over without sharing them with another test.
PlistDict dictOf(std::initializer_list<std::pair<QString, PlistValue>> entries)
{
    PlistDict d;
    for (const auto &[key, value] : entries)
        d.insert(key, value);
    return d;
}

// Each lamp is a pair: a record in the engine and a listener on its own loopback address, so a
// datagram sent to the wrong lamp turns up in another list. The PlistDict that addLamp returns
// shares its contents with the engine's record. Tests therefore change the lamp's state through it
// before a command, and read through it afterwards what the command recorded.
class EngineCommands : public RegistryFixture
{
protected:

    // A lamp record at 127.0.0.(60 + n) with a listener at its address.
    PlistDict addLamp(int n, std::initializer_list<std::pair<QString, PlistValue>> values = {})
    {
        const QString address = u"127.0.0.%1"_s.arg(60 + n);
        // The listener is bound before the engine knows the lamp, so nothing sent to the record's
        // address can be missed. Calling addLamp again with the same n replaces the listener and
        // drops what it had collected.
        listeners[n] = std::make_unique<PortListener>(address);
        EXPECT_TRUE(listeners[n]->isBound()) << n;
        PlistDict lamp = *engine->addLampToRespondingLampsWithTarget(address, macFor(n));
        lamp.insert(u"label"_s, u"Lamp %1"_s.arg(n));
        // The caller's values go in last. A lamp added without "onoff" counts as off in the power
        // tests.
        for (const auto &[key, value] : values)
            lamp.insert(key, value);
        return lamp;
    }

    static QByteArray macFor(int n) { return target(n); }
    static QString idOf(int n) { return lampID(n); }

    // Waits for the datagrams to arrive (and for any stray one sent with them), then all
    // that lamp n got.
    QList<QByteArray> received(int n, qsizetype expected)
    {
        // The wait ends as soon as the count is reached, and at once when expected is 0. It is the
        // settle step below that gives an unwanted datagram time to show up, so tests for silence
        // depend on it.
        const bool arrived = QTest::qWaitFor([&] { return listeners[n]->received().size() >= expected; }, 2000);
        EXPECT_TRUE(arrived) << "lamp " << n;
        EXPECT_TRUE(listeners[n]->settle()) << "lamp " << n;
        QList<QByteArray> data;
        // The list runs from the listener's creation and is not emptied by reading. A second call
        // in the same test must therefore expect the running total, not just the new datagrams.
        for (const auto &d : listeners[n]->received())
            data.append(d.data);
        return data;
    }

    // Expected messages are built with LifxFrame itself, so comparing them pins the values, the
    // order and the number of datagrams rather than the byte layout. The arguments are wire
    // values: a recorded brightness of 100 is written here as 25700.
    static QByteArray colour(int n, quint16 hue, quint16 sat, quint16 bri, quint16 kelvin, quint32 ms)
    {
        return LifxFrame::setColour(macFor(n), WireColour{hue, sat, bri, kelvin, ms});
    }
    static QByteArray zoneColour(int n, qint64 zone, quint16 hue, quint16 sat, quint16 bri, quint16 kelvin,
                                 quint32 ms)
    {
        return LifxFrame::setColourZone(macFor(n), zone, WireColour{hue, sat, bri, kelvin, ms});
    }
    static QByteArray power(int n, bool on, quint32 ms) { return LifxFrame::setPower(macFor(n), on, ms); }

    // A group (or location) named `name` made for lamps `members` and known to the engine.
    PlistDict addMembership(bool group, const QString &name, std::initializer_list<int> members,
                            std::optional<QString> id = std::nullopt)
    {
        PlistDict record = group ? engine->makeGroupWithName(name) : engine->makeLocationWithName(name);
        // A forced identifier must be in the record before the lamps and the known list receive
        // it, or they would be given the generated one. One test uses this to make a location
        // share a group's identifier.
        if (id)
            record.insert(u"id"_s, *id);
        for (int n : members) {
            if (group)
                engine->addGroupToLampWithID(record, idOf(n));
            else
                engine->addLocationToLampWithID(record, idOf(n));
        }
        if (group)
            engine->addGroupToKnownGroups(record);
        else
            engine->addLocationToKnownLocations(record);
        return record;
    }

    // A tag named `name` on lamps `members` (each lamp gets this one tag).
    void addTag(const QString &name, std::initializer_list<int> members)
    {
        // The tag is a bit mask held as a signed integer in the record, so it is cast to the
        // unsigned type that the tag calls take.
        const quint64 mask = static_cast<quint64>(engine->makeTagWithName(name)->integer(u"tag"_s));
        engine->addTagLabelToKnownTagsForTag(name, mask);
        for (int n : members)
            engine->addTagsToLampWithID(mask, idOf(n));
    }

    // Keyed by lamp number. The sockets stay open until the test object goes, so received() can be
    // called at any point in a test.
    std::map<int, std::unique_ptr<PortListener>> listeners;
};

// ---- composing a whole-lamp colour ----

struct ColourCase {
    // Becomes the last part of the test's name, so it must be unique within the suite and hold
    // only letters, digits and underscores.
    const char *name;
    PlistDict record;                 // the lamp's recorded colour values
    // In seconds, where the wire field is in milliseconds: 0.4 becomes 400. Without a value the
    // default is left unset, and the colour is expected to take 100 ms.
    std::optional<double> transition; // "defaultTransition"
    PlistDict settings;
    // The complete expected message, including values that come from neither the record nor the
    // settings.
    WireColour wire;
};

// A class of its own, because TEST_P needs the parameter interface while the TEST_F tests use the
// plain fixture.
class EngineColour : public EngineCommands, public ::testing::WithParamInterface<ColourCase>
{
};

TEST_P(EngineColour, SendsTheSettingsOverTheRecordAndRecordsThem)
{
    const ColourCase &c = GetParam();
    if (c.transition)
        defaults.setValue(u"defaultTransition"_s, *c.transition);
    PlistDict lamp = addLamp(1);
    // The values are copied key by key into the engine's record. The parameter's own dictionary
    // stays untouched, so it can still serve below as the "before" state.
    for (const QString &key : c.record.keys())
        lamp.insert(key, c.record.value(key));

    engine->sendSettingsToLamp(c.settings, idOf(1));

    EXPECT_EQ(received(1, 1), QList<QByteArray>{LifxFrame::setColour(macFor(1), c.wire)});
    // The record holds what the settings held, and keeps the rest.
    for (const QString &key : {u"colour"_s, u"saturation"_s, u"brightness"_s, u"warmth"_s}) {
        // The raw setting is expected, not the converted one: a saturation of 10.9 goes out
        // truncated but is recorded as 10.9. If neither side has the key, both lookups are of a
        // missing value, so start values used to fill the message must not end up in the record.
        const PlistValue expected = c.settings.contains(key) ? c.settings.value(key) : c.record.value(key);
        EXPECT_EQ(lamp.value(key), expected) << key.toStdString();
    }
    // A duration applies to one message only. Kept in the record, it would look like part of the
    // lamp's state.
    EXPECT_FALSE(lamp.contains(u"duration"_s));
}

// Brightness is scaled by 257, so 100 gives 25700 and 255 gives 65535. Saturation is inverted
// first: 10.9 truncates to 10, and (255 - 10) * 257 is 62965. Warmth is taken from 9000, so 2000
// gives 7000 K and 6500 gives 2500 K. Hue wraps at 65536, so 70000 becomes 4464. Missing values
// start at hue 21845, wire saturation 0, full brightness and 5500 K. A duration in the settings
// beats the default transition, and colour times under 100 ms are raised to 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, EngineColour,
    ::testing::Values(
        ColourCase{"BrightnessOverTheRecord",
                   dictOf({{u"colour"_s, 1000}, {u"saturation"_s, 0}, {u"warmth"_s, 2000}}), 0.4,
                   dictOf({{u"brightness"_s, 100}}), {1000, 65535, 25700, 7000, 400}},
        ColourCase{"StartValuesForAnEmptyRecord", {}, std::nullopt, dictOf({{u"colour"_s, 0}}),
                   {0, 0, 65535, 5500, 100}},
        ColourCase{"DurationZeroIsRaisedTo100ms", {}, 0.4, dictOf({{u"warmth"_s, 6500}, {u"duration"_s, 0}}),
                   {21845, 0, 65535, 2500, 100}},
        ColourCase{"DefaultTransitionZeroIsRaisedTo100ms", {}, 0.0, dictOf({{u"brightness"_s, 0}}),
                   {21845, 0, 0, 5500, 100}},
        ColourCase{"NegativeDefaultTransitionIsTheShortest", {}, -3.0, dictOf({{u"brightness"_s, 1}}),
                   {21845, 0, 257, 5500, 100}},
        ColourCase{"FullBrightnessIsTheLampsFull", {}, std::nullopt, dictOf({{u"brightness"_s, 255}}),
                   {21845, 0, 65535, 5500, 100}},
        ColourCase{"RealsAreTruncatedAndDurationWins", {}, 0.4,
                   dictOf({{u"saturation"_s, 10.9}, {u"colour"_s, 70000.7}, {u"duration"_s, 2.5}}),
                   {4464, 62965, 65535, 5500, 2500}}),
    [](const auto &test) { return std::string(test.param.name); });

// ---- multizone lamps ----

TEST_F(EngineCommands, APartialColourFansOutOverTheZonesInZoneOrder)
{
    defaults.setValue(u"defaultTransition"_s, 0.4);
    PlistDict lamp = addLamp(2);
    PlistArray zones;
    // Stored out of order on purpose, so that the expected order 0, 1, 2 can only come from the
    // zone numbers and not from the array.
    for (int zone : {2, 0, 1})
        zones.append(dictOf({{u"zone"_s, zone},
                             {u"colour"_s, 100 * zone},
                             {u"saturation"_s, 10 * zone},
                             {u"brightness"_s, 200},
                             {u"warmth"_s, 1000 * zone}}));
    lamp.insert(u"zones"_s, zones);

    engine->sendSettingsToLamp(dictOf({{u"brightness"_s, 100}}), idOf(2));
    // Each zone keeps its own hue, saturation and warmth, and only brightness is replaced. Zone 2
    // holds saturation 20 and warmth 2000, so it sends (255 - 20) * 257 = 60395 and 9000 - 2000 =
    // 7000 K.
    EXPECT_EQ(received(2, 3), (QList<QByteArray>{zoneColour(2, 0, 0, 65535, 25700, 9000, 400),
                                                 zoneColour(2, 1, 100, 62965, 25700, 8000, 400),
                                                 zoneColour(2, 2, 200, 60395, 25700, 7000, 400)}));
    for (const PlistValue &zone : zones.values())
        EXPECT_EQ(zone.toDict().integer(u"brightness"_s), 100);
    // The new brightness belongs to the zones. The lamp's own record must not gain a value that
    // was never sent as a whole-lamp colour.
    EXPECT_FALSE(lamp.contains(u"brightness"_s));
}

TEST_F(EngineCommands, AllFourValuesGoToAMultizoneLampAsOneMessageAndReachItsZones)
{
    defaults.setValue(u"defaultTransition"_s, 0.4);
    PlistDict lamp = addLamp(3);
    PlistArray zones;
    for (int zone : {1, 0})
        zones.append(dictOf({{u"zone"_s, zone}, {u"colour"_s, 5}, {u"saturation"_s, 5}, {u"brightness"_s, 5},
                             {u"warmth"_s, 5}}));
    lamp.insert(u"zones"_s, zones);

    // With all four values given, nothing has to be filled in from individual zones, so one
    // whole-lamp message can replace one message per zone.
    engine->sendSettingsToLamp(
        dictOf({{u"colour"_s, 30000}, {u"saturation"_s, 0}, {u"brightness"_s, 255}, {u"warmth"_s, 6000}}), idOf(3));
    EXPECT_EQ(received(3, 1), QList<QByteArray>{colour(3, 30000, 65535, 65535, 3000, 400)});

    // A brightness-only change afterwards carries the colour just sent, not the zones' old one.
    engine->sendSettingsToLamp(dictOf({{u"brightness"_s, 100}}), idOf(3));
    // The listener still holds the whole-lamp message from before, so the total is 3 and mid(1)
    // skips that first one. Hue 30000 and 3000 K show that the earlier command was written into
    // the zone records, which held 5 for each value.
    EXPECT_EQ(received(3, 3).mid(1), (QList<QByteArray>{zoneColour(3, 0, 30000, 65535, 25700, 3000, 400),
                                                        zoneColour(3, 1, 30000, 65535, 25700, 3000, 400)}));
}

TEST_F(EngineCommands, ZoneIdentifiersReachOneZoneWithColourOnly)
{
    defaults.setValue(u"defaultTransition"_s, 0.4);
    PlistDict lamp = addLamp(4);
    PlistArray zones;
    zones.append(dictOf({{u"zone"_s, 3}, {u"colour"_s, 7}, {u"saturation"_s, 255}, {u"brightness"_s, 9},
                         {u"warmth"_s, 3500}}));
    lamp.insert(u"zones"_s, zones);
    const QString twelve = idOf(4).left(12);

    // Power cannot be addressed to a single zone: this call sends nothing, and in the next one
    // only the colour goes out. Both the full identifier and its first twelve digits may carry the
    // zone suffix.
    engine->sendSettingsToLamp(dictOf({{u"onoff"_s, true}}), idOf(4) + u"-3"_s);
    engine->sendSettingsToLamp(dictOf({{u"colour"_s, 8}, {u"onoff"_s, true}}), idOf(4) + u"-3"_s);
    engine->sendSettingsToLamp(dictOf({{u"brightness"_s, 10}}), twelve + u"-3"_s);
    // Capture starts here so that the log holds the output of the missing-zone call alone.
    StderrCapture log;
    engine->sendSettingsToLamp(dictOf({{u"brightness"_s, 10}}), idOf(4) + u"-5"_s);

    // The second message still has hue 8, taken from the zone record that the first one updated.
    // Saturation 255 is 0 on the wire, and warmth 3500 gives 5500 K.
    EXPECT_EQ(received(4, 2), (QList<QByteArray>{zoneColour(4, 3, 8, 0, 9 * 257, 5500, 400),
                                                 zoneColour(4, 3, 8, 0, 10 * 257, 5500, 400)}));
    EXPECT_TRUE(log.lines().contains(
        u"instruction sent to engineRoom addressed to lamp Lamp 4 zone 5 but such a zone doesn't exist"_s))
        << log.lines().join(u'\n').toStdString();
    EXPECT_FALSE(lamp.contains(u"onoff"_s));
    EXPECT_EQ(zones.at(0).toDict().integer(u"colour"_s), 8);
}

// ---- power ----

TEST_F(EngineCommands, SettingsSendPowerOnlyWhenItDiffersFromTheRecord)
{
    PlistDict on = addLamp(5, {{u"onoff"_s, true}});
    PlistDict off = addLamp(6);

    // Lamp 5 is recorded as on, so the command has nothing to change and its listener must stay
    // silent.
    engine->sendSettingsToLamp(dictOf({{u"onoff"_s, true}}), idOf(5));
    engine->sendSettingsToLamp(dictOf({{u"onoff"_s, true}, {u"colour"_s, 0}}), idOf(6));

    EXPECT_TRUE(received(5, 0).isEmpty());
    // Power goes out before colour when one set of settings holds both.
    EXPECT_EQ(received(6, 2), (QList<QByteArray>{power(6, true, 100), colour(6, 0, 0, 65535, 5500, 100)}));
    EXPECT_TRUE(off.boolean(u"onoff"_s));
}

TEST_F(EngineCommands, OnThenOffBeforeTheLampReportsSendsBoth)
{
    // A zero transition reaches power messages as 0 ms. The minimum of 100 ms that colour messages
    // get does not apply to them.
    defaults.setValue(u"defaultTransition"_s, 0.0);
    addLamp(7);
    engine->sendSettingsToLamp(dictOf({{u"onoff"_s, true}}), idOf(7));
    // This is sent only because the previous command already changed the record to on. If the
    // record waited for the lamp's report, it would still say off and this command would be
    // dropped as no change.
    engine->sendSettingsToLamp(dictOf({{u"onoff"_s, false}}), idOf(7));
    engine->lampOn(idOf(7), true);
    engine->sendSettingsToLamp(dictOf({{u"onoff"_s, false}}), idOf(7));
    EXPECT_EQ(received(7, 4),
              (QList<QByteArray>{power(7, true, 0), power(7, false, 0), power(7, true, 0), power(7, false, 0)}));
}

// The lamp's confirming report equals the commanded power and tells nobody, so the
// command tells it: after the call returns, once for the commands of one turn of the
// event loop, and only when a record's power changed.
TEST_F(EngineCommands, RecordedPowerIsToldOnceAfterTheCommands)
{
    addLamp(1);
    addLamp(2, {{u"onoff"_s, true}});
    // Identifier "0" addresses every lamp. Lamp 1 changes from off to on while lamp 2 is on
    // already, and the lampOn that follows changes nothing more, so a single notification is due.
    engine->groupOn(u"0"_s, true);
    engine->lampOn(idOf(1), true);
    EXPECT_TRUE(delegate.calls().isEmpty()); // never from inside the caller's call
    // The notification is delivered by the event loop, so it can be seen only after events have
    // been processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(delegate.calls(), QStringList{u"lampStatesChanged"_s});

    delegate.clear();
    // lampOn sends its datagram even to a lamp that is on already, but the record stays as it was,
    // so the delegate hears nothing.
    engine->lampOn(idOf(2), true);
    engine->sendSettingsToLamp(dictOf({{u"onoff"_s, true}}), idOf(1));
    QCoreApplication::processEvents();
    EXPECT_TRUE(delegate.calls().isEmpty()); // nothing changed

    // Two records change here, yet still only one call is expected.
    engine->sendSettingsToGroup(dictOf({{u"onoff"_s, false}}), u"0"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(delegate.calls(), QStringList{u"lampStatesChanged"_s});
}

// What a strip re-sends is what the lamp reported, so a value read back must send the
// same bytes again: a lamp at its full brightness and saturation, switched off and on or
// given only a brightness, stays at 65535.
TEST_F(EngineCommands, ResendingReportedValuesNeverDrifts)
{
    const PlistDict lamp = addLamp(3);
    // Plays the lamp's side by feeding the engine a state payload with little-endian fields: hue
    // at 0, saturation at 2, brightness at 4, kelvin at 6 and power at 10. The other bytes stay
    // zero.
    const auto report = [&](quint16 sat, quint16 bri, bool on) {
        QByteArray p(52, '\0');
        qToLittleEndian<quint16>(1000, p.data());
        qToLittleEndian<quint16>(sat, p.data() + 2);
        qToLittleEndian<quint16>(bri, p.data() + 4);
        qToLittleEndian<quint16>(3500, p.data() + 6);
        qToLittleEndian<quint16>(on ? 65535 : 0, p.data() + 10);
        receive(3, LifxMessage::LightState, p);
    };
    report(65535, 65535, true);
    qsizetype count = 0;
    for (int cycle = 0; cycle < 4; ++cycle) {
        // The lamp starts on and the cycles ask for off, on, off, on. Power thus differs from the
        // record each time and a power message is always sent.
        PlistDict snapshot = dictOf({{u"onoff"_s, cycle % 2 == 1}});
        for (const QString &key : {u"colour"_s, u"saturation"_s, u"brightness"_s, u"warmth"_s})
            snapshot.insert(key, lamp.value(key));
        engine->sendSettingsToLamp(snapshot, idOf(3));
        engine->sendSettingsToLamp(dictOf({{u"brightness"_s, lamp.integer(u"brightness"_s)}}), idOf(3));
        // Three datagrams per cycle: power and colour from the snapshot, then the colour from the
        // brightness-only command. The snapshot's colour is therefore second to last.
        count += 3;
        const QList<QByteArray> got = received(3, count);
        // An assertion that ends the test, because the indexing below would run outside a shorter
        // list.
        ASSERT_EQ(got.size(), count);
        const QByteArray &snapshotColour = got[count - 2];
        const QByteArray &brightnessOnly = got[count - 1];
        for (const QByteArray &colourMessage : {snapshotColour, brightnessOnly}) {
            // The 36-byte header, one reserved byte and the two hue bytes put saturation at offset
            // 39 and brightness at 41.
            EXPECT_EQ(qFromLittleEndian<quint16>(colourMessage.constData() + 39), 65535) << cycle;
            EXPECT_EQ(qFromLittleEndian<quint16>(colourMessage.constData() + 41), 65535) << cycle;
        }
        // The lamp reports exactly what it was sent, so a rounding loss in either direction would
        // build up from cycle to cycle instead of staying hidden.
        report(qFromLittleEndian<quint16>(brightnessOnly.constData() + 39),
               qFromLittleEndian<quint16>(brightnessOnly.constData() + 41), cycle % 2 == 1);
    }
    EXPECT_EQ(lamp.integer(u"brightness"_s), 255);
    // Recorded saturation runs opposite to the wire, so a fully saturated lamp, 65535 on the wire,
    // is 0 in the record.
    EXPECT_EQ(lamp.integer(u"saturation"_s), 0);
}

TEST_F(EngineCommands, OnFormsSendWhateverTheRecordSays)
{
    defaults.setValue(u"defaultTransition"_s, 0.25);
    PlistDict first = addLamp(8, {{u"onoff"_s, true}});
    addLamp(9, {{u"onoff"_s, true}});
    // Both lamps are recorded as on and still get the message. Unlike the settings forms, the on
    // forms do not compare with the record first.
    engine->allOn(true);
    engine->lampOn(idOf(8), true);
    engine->lampOn(idOf(8).left(12), false); // only the exact identifier counts
    engine->groupOn(u"0"_s, false);
    // One message each from allOn, lampOn and groupOn. The call with twelve digits adds none,
    // although sendSettingsToLamp does accept that short form.
    EXPECT_EQ(received(8, 3), (QList<QByteArray>{power(8, true, 250), power(8, true, 250), power(8, false, 250)}));
    EXPECT_EQ(received(9, 2), (QList<QByteArray>{power(9, true, 250), power(9, false, 250)}));
    EXPECT_FALSE(first.boolean(u"onoff"_s));
}

// ---- groups, locations and tags ----

TEST_F(EngineCommands, GroupFormsReachTheMembersOfTheirTarget)
{
    for (int n : {20, 21, 22, 23})
        addLamp(n);
    // Changing the shared record directly makes lamp 21 count as on without sending it anything.
    PlistDict on = *engine->getRespondingLampWithID(idOf(21));
    on.insert(u"onoff"_s, true);
    const QString group = addMembership(true, u"Kitchen"_s, {20, 21}).string(u"id"_s);
    const QString location = addMembership(false, u"Home"_s, {22}).string(u"id"_s);
    addTag(u"Desk"_s, {23, 20});
    const PlistDict settings = dictOf({{u"onoff"_s, true}});

    engine->sendSettingsToGroup(settings, group); // lamp 21 is on already
    // The group form also takes a location's identifier and, further down, a tag's name.
    engine->sendSettingsToGroup(settings, location);
    engine->sendSettingsToLocation(dictOf({{u"onoff"_s, false}}), location);
    engine->sendSettingsToGroup(dictOf({{u"brightness"_s, 0}}), u"Desk"_s);
    engine->sendSettingsToTag(dictOf({{u"onoff"_s, false}}), u"Desk"_s);
    // Lamp 20 was just switched off through its tag and is sent off again, which is why its
    // expected list holds two off messages in a row.
    engine->groupOn(group, false);
    engine->tagOn(u"Desk"_s, true);
    engine->locationOn(location, true);

    const QByteArray dark20 = colour(20, 21845, 0, 0, 5500, 100);
    const QByteArray dark23 = colour(23, 21845, 0, 0, 5500, 100);
    // Lamp 20 is in both the group and the tag, so it gets messages from both: on from the group,
    // dark from the tag name, off from the tag, off from groupOn and on from tagOn.
    EXPECT_EQ(received(20, 5), (QList<QByteArray>{power(20, true, 100), dark20, power(20, false, 100),
                                                  power(20, false, 100), power(20, true, 100)}));
    EXPECT_EQ(received(21, 1), QList<QByteArray>{power(21, false, 100)});
    EXPECT_EQ(received(22, 3),
              (QList<QByteArray>{power(22, true, 100), power(22, false, 100), power(22, true, 100)}));
    EXPECT_EQ(received(23, 2), (QList<QByteArray>{dark23, power(23, true, 100)})); // off already: no power
}

TEST_F(EngineCommands, ATagWinsOverALocationAndALocationOverAGroupOfTheSameIdentifier)
{
    for (int n : {24, 25, 26})
        addLamp(n);
    const QString shared = addMembership(true, u"Kitchen"_s, {24}).string(u"id"_s);
    const PlistDict settings = dictOf({{u"onoff"_s, true}});
    // The same call is made three times while the identifier gains a location and then a tag of
    // that name. Each time it must reach only the kind that now ranks highest: lamp 24, then 25,
    // then 26.
    engine->sendSettingsToGroup(settings, shared);
    addMembership(false, u"Home"_s, {25}, shared);
    engine->sendSettingsToGroup(settings, shared);
    addTag(shared, {26});
    engine->sendSettingsToGroup(settings, shared);
    // Power by identifier reaches each kind that has it.
    engine->groupOn(shared, false);
    // Exactly one "on" per lamp shows that the settings form picks a single kind, while the "off"
    // on all three lamps comes from one groupOn call.
    EXPECT_EQ(received(24, 2), (QList<QByteArray>{power(24, true, 100), power(24, false, 100)}));
    EXPECT_EQ(received(25, 2), (QList<QByteArray>{power(25, true, 100), power(25, false, 100)}));
    EXPECT_EQ(received(26, 2), (QList<QByteArray>{power(26, true, 100), power(26, false, 100)}));
}

TEST_F(EngineCommands, RenamingAGroupOrLocationRelabelsItAndQueuesTheAssignmentWithItsUpdateTime)
{
    for (const bool group : {true, false}) {
        SCOPED_TRACE(group ? "group" : "location");
        const int first = group ? 27 : 29;
        addLamp(first);
        addLamp(first + 1);
        const PlistDict made = addMembership(group, u"Old"_s, {first, first + 1});
        const QString id = made.string(u"id"_s);
        // Gives access to the engine's own record, so the checks after the rename see the new
        // label without another lookup.
        const auto known = group ? engine->groupWithID(id) : engine->locationWithID(id);
        ASSERT_TRUE(known);
        // Read before the rename, because the queued frames must carry this same time and not a
        // new one.
        const qint64 updatedAt = known->integer(u"updated_at"_s);
        const QByteArray guid = known->data(group ? u"groupguid"_s : u"locationguid"_s);

        if (group)
            engine->renameGroupNewName(id, u"New"_s);
        else
            engine->renameLocationNewName(id, u"New"_s);

        EXPECT_EQ(known->string(u"label"_s), u"New"_s);
        EXPECT_EQ(known->integer(u"updated_at"_s), updatedAt);
        EXPECT_FALSE(engine->embargoGroupsAndLocations());
        // One entry per member. The assignments wait in the queue and go out only once the queue
        // system is started below.
        EXPECT_EQ(engine->sendQueue().size(), 2);
        engine->startQueingSystem();
        for (int n : {first, first + 1}) {
            const QByteArray expected = group ? LifxFrame::setGroup(macFor(n), guid, u"New"_s, updatedAt)
                                              : LifxFrame::setLocation(macFor(n), guid, u"New"_s, updatedAt);
            EXPECT_EQ(received(n, 1), QList<QByteArray>{expected}) << n;
        }
        // Stopped so that the second pass can count its two entries before any of them are sent.
        engine->stopQueingSystem();
    }
}

// ---- identifiers and the all-lamps form ----

TEST_F(EngineCommands, TwelveDigitsReachTheLampWhoseIdentifierEndsInFourZeros)
{
    addLamp(10, {{u"onoff"_s, true}});
    engine->sendSettingsToLamp(dictOf({{u"onoff"_s, false}}), idOf(10).left(12));
    // The lamp has just been switched off, so if eleven or eighteen digits matched it, asking for
    // on would send a second datagram.
    engine->sendSettingsToLamp(dictOf({{u"onoff"_s, true}}), idOf(10).left(11));
    engine->sendSettingsToLamp(dictOf({{u"onoff"_s, true}}), idOf(10) + u"00"_s);
    EXPECT_EQ(received(10, 1), QList<QByteArray>{power(10, false, 100)});
}

TEST_F(EngineCommands, SettingsToAllLampsReachEveryLamp)
{
    addLamp(11);
    addLamp(12, {{u"onoff"_s, true}});
    const PlistDict settings = dictOf({{u"onoff"_s, true}, {u"brightness"_s, 0}});
    engine->sendSettingsToGroup(settings, u"0"_s);
    EXPECT_EQ(received(11, 2), (QList<QByteArray>{power(11, true, 100), colour(11, 21845, 0, 0, 5500, 100)}));
    // Lamp 12 is on already, so it gets the colour without a power message, while lamp 11 gets
    // both.
    EXPECT_EQ(received(12, 1), QList<QByteArray>{colour(12, 21845, 0, 0, 5500, 100)});
}

TEST_F(EngineCommands, UnknownTargetsSendNothing)
{
    addLamp(13);
    const int verbosity = Log::verbosity();
    // Raised so that the "nothing sent" lines are logged. The setting outlives this test, so the
    // old value is put back afterwards.
    Log::setVerbosity(1);
    StderrCapture log;
    const PlistDict settings = dictOf({{u"onoff"_s, true}, {u"brightness"_s, 0}});
    engine->sendSettingsToLamp(settings, u"ffffffffffffffff"_s);
    engine->sendSettingsToLamp(settings, u"-1"_s);
    // The lamp is known here, but a label and an identifier are neither colour nor power, so there
    // is nothing to send.
    engine->sendSettingsToLamp(dictOf({{u"label"_s, u"x"_s}, {u"id"_s, idOf(13)}}), idOf(13));
    engine->sendSettingsToGroup(settings, u"nothing"_s);
    engine->sendSettingsToTag(settings, u"nothing"_s);
    engine->sendSettingsToLocation(settings, u"nothing"_s);
    engine->groupOn(u"nothing"_s, true);
    engine->tagOn(u"nothing"_s, true);
    engine->locationOn(u"nothing"_s, true);
    engine->renameGroupNewName(u"nothing"_s, u"x"_s);
    engine->renameLocationNewName(u"nothing"_s, u"x"_s);
    Log::setVerbosity(verbosity);
    EXPECT_TRUE(received(13, 0).isEmpty());
    // One line for each of the eight group, tag and location calls, renames included. The three
    // sendSettingsToLamp calls do not log this text.
    EXPECT_EQ(log.lines().filter(u"is known; nothing sent"_s).size(), 8) << log.lines().join(u'\n').toStdString();
}

TEST_F(EngineCommands, RenamingALampSendsTheLabelAndLeavesTheRecord)
{
    PlistDict lamp = addLamp(14);
    engine->renameLampNewName(idOf(14), u"Desk"_s);
    EXPECT_EQ(received(14, 1), QList<QByteArray>{LifxFrame::setLabel(macFor(14), u"Desk"_s)});
    // The command leaves the recorded label alone, so the old name stays in the record after the
    // new one has been sent.
    EXPECT_EQ(lamp.string(u"label"_s), u"Lamp 14"_s);
}

} // namespace
