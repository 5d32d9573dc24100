// The simulated lamps, spoken to the way the application speaks to real ones: every
// request is written out by hand from the frame table and every reply is checked whole.
#include "tools/lampsim/LampSimulator.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Writes the low byte first: byte i is value shifted right by 8 * i, so le(0x1234, 2) gives 34 12.
// Bits above the requested width are dropped without an error.
QByteArray le(quint64 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xff));
    return out;
}
QByteArray le16(quint64 v) { return le(v, 2); }
QByteArray le32(quint64 v) { return le(v, 4); }
QByteArray le64(quint64 v) { return le(v, 8); }
QByteArray zeros(int n) { return QByteArray(n, '\0'); }
// fromHex skips characters that are not hex digits, so payloads below can be written in spaced
// groups: "3412 dcfe" is four bytes.
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }
// Pads first and cuts second, so the result is 32 bytes for short and long input alike: "Kitchen"
// becomes 7 bytes and 25 zeros. A text of 32 bytes or more leaves no terminating zero.
QByteArray label32(const QByteArray &utf8) { return (utf8 + zeros(32)).left(32); }

constexpr quint32 Gwmr = 0x47574D52; // the application's client tag, "RMWG" on the wire

// The cases below fill this by position, so the order of the fields is part of every table: {26,
// {}, t, 3, 5} is type 26, no payload, target t, flags 3, sequence 5. A new field belongs at the
// end, with a default. The all-zero default target addresses any lamp.
struct Req
{
    quint16 type;
    QByteArray payload;
    QByteArray target = zeros(8);
    quint8 flags = 1; // bit 0 reply wanted, bit 1 acknowledgement wanted
    quint8 sequence = 0;
    quint32 source = Gwmr;
    bool tagged = false;
};

// A request written field by field: size, protocol word, source, target, 6 reserved,
// flags, sequence, 8 reserved, type, 2 reserved, payload.
QByteArray request(const Req &r)
{
    // The header adds up to 36 bytes (2 + 2 + 4 + 8 + 6 + 1 + 1 + 8 + 2 + 2), so a request without
    // payload has a size field of 24 00 in hex. The protocol word is written as raw bytes: 00 14
    // is 0x1400, and tagging sets bit 13, giving 0x3400.
    return le16(36 + r.payload.size()) + hex(r.tagged ? "0034" : "0014") + le32(r.source) + r.target + zeros(6)
        + le(r.flags, 1) + le(r.sequence, 1) + zeros(8) + le16(r.type) + zeros(2) + r.payload;
}

// A lamp's reply: addressable, not tagged, no flags, source and sequence of the request.
QByteArray reply(quint16 type, const QByteArray &payload, const QByteArray &target, quint8 sequence = 0,
                 quint32 source = Gwmr)
{
    // Built here from the parts and not by the simulator's code, so a comparison with it covers
    // the whole datagram, reserved bytes included. In this layout the sequence sits at offset 23
    // and the type at offset 32, which repliesBeforeProbe() relies on.
    return le16(36 + payload.size()) + hex("0014") + le32(source) + target + zeros(6) + zeros(1)
        + le(sequence, 1) + zeros(8) + le16(type) + zeros(2) + payload;
}

// Eight bytes in the order hue, saturation, brightness, kelvin; light states, colour requests and
// zone messages all use this block.
QByteArray colour(quint16 h, quint16 s, quint16 b, quint16 k) { return le16(h) + le16(s) + le16(b) + le16(k); }

// The application's side: one socket on 127.0.0.1 with a system-chosen port.
class Client
{
public:
    // Binding before the first send fixes the port the replies come back to, which port() reports.
    // The check is an EXPECT because the fatal ASSERT forms return from the function and cannot be
    // used in a constructor.
    Client() { EXPECT_TRUE(m_socket.bind(QHostAddress(u"127.0.0.1"_s), 0)); }

    void send(const QByteArray &bytes, const QString &address)
    {
        // An empty datagram passes too, as 0 bytes written equals its size. On failure ASSERT
        // leaves only send(), and the calling test goes on.
        ASSERT_EQ(m_socket.writeDatagram(bytes, QHostAddress(address), 56700), bytes.size());
    }

    // Waits for `count` datagrams (at most 3 s) and then `quietMs` more for stragglers.
    QList<QNetworkDatagram> collect(int count, int quietMs = 0)
    {
        QList<QNetworkDatagram> got;
        // Takes everything pending, not just `count` datagrams, so the list can come back longer
        // than asked for and a size check in the test notices a surplus reply.
        const auto drain = [&] {
            while (m_socket.hasPendingDatagrams())
                got.append(m_socket.receiveDatagram());
            return got.size() >= count;
        };
        // qWaitFor processes events while it waits and tests the condition again and again. With a
        // count of 0 the condition holds at once, so collect(0, 200) comes down to listening for
        // 200 ms to show that nothing arrives.
        static_cast<void>(QTest::qWaitFor(drain, 3000)); // a short count is the caller's to judge
        if (quietMs > 0) {
            QTest::qWait(quietMs);
            drain();
        }
        return got;
    }

    // collect() without the addresses and ports, for tests that compare contents only.
    QList<QByteArray> collectBytes(int count, int quietMs = 0)
    {
        QList<QByteArray> bytes;
        for (const QNetworkDatagram &d : collect(count, quietMs))
            bytes.append(d.data());
        return bytes;
    }

    // Sends `bytes` and then a GETSERVICE probe to the same address. The lamp handles
    // datagrams in order, so whatever comes before the probe's answer was the reply to
    // `bytes`. Returns those replies.
    QList<QByteArray> repliesBeforeProbe(const QByteArray &bytes, const QString &address)
    {
        send(bytes, address);
        // The probe has a zero target, so the lamp answers it even when `bytes` named another one.
        // Sequence 0xee sets its answer apart from the answer to a GETSERVICE under test, which
        // must therefore use another sequence. The probe is also logged by the simulator, as a
        // second datagram.
        send(request({2, {}, zeros(8), 1, 0xee}), address);
        QList<QByteArray> got;
        const bool answered = QTest::qWaitFor([&] {
            while (m_socket.hasPendingDatagrams()) {
                const QByteArray d = m_socket.receiveDatagram().data();
                // The size check comes first because at(23) needs that byte to exist. The cast is
                // needed where char is signed: 0xee would otherwise read as -18 and never match.
                if (d.size() >= 36 && d.mid(32, 2) == le16(3) && static_cast<quint8>(d.at(23)) == 0xee)
                    return true;
                got.append(d);
            }
            return false;
        }, 3000);
        // Without an answer within 3 s the test is marked failed but goes on with whatever
        // arrived. A lamp told to drop its replies drops this one as well, so tests of that quirk
        // wait on the simulator's log or state instead.
        EXPECT_TRUE(answered) << "the lamp stopped answering";
        return got;
    }

    quint16 port() const { return m_socket.localPort(); }

private:
    QUdpSocket m_socket;
};

const QByteArray KitchenTarget = hex("d073d5000001aa00");
const QByteArray GroupGuid = hex("00112233445566778899aabbccddeeff");
const QByteArray LocationGuid = hex("f0e0d0c0b0a090807060504030201000");

// The state most expected replies are derived from; changing a value here means changing the hex
// strings below. The two bytes of the hue differ, so a swapped byte order shows: 0x1234 must go
// out as 34 12, and kelvin 3500 (0x0dac) as ac 0d.
SimLampState kitchen()
{
    SimLampState s;
    s.target = KitchenTarget;
    s.label = u"Kitchen"_s;
    s.power = 65535;
    s.hue = 0x1234;
    s.saturation = 0xfedc;
    s.brightness = 0x8000;
    s.kelvin = 3500;
    s.vendor = 1;
    s.product = 27;
    s.version = 0x00020050;
    s.groupGuid = GroupGuid;
    s.groupLabel = u"Downstairs"_s;
    s.groupUpdatedAt = 0x1122334455667788ull;
    s.locationGuid = LocationGuid;
    s.locationLabel = u"Home"_s;
    s.locationUpdatedAt = 0x0102030405060708ull;
    // Bits 0 and 2, that is the tags with values 1 and 4. The labels on the next line are keyed by
    // those bit values and not by bit numbers.
    s.tags = 0x5;
    s.tagLabels = {{1, u"Favourites"_s}, {4, u"Night"_s}};
    return s;
}

// A kitchen lamp with its own target, label and product, and with zones. It keeps the kitchen's
// group, location and tags.
SimLampState strip(int zoneCount)
{
    SimLampState s = kitchen();
    s.target = hex("d073d5000002bb00");
    s.label = u"Shelf strip"_s;
    s.product = 32;
    for (int z = 0; z < zoneCount; ++z)
        s.zones.append({static_cast<quint16>(1000 * z), 65535, static_cast<quint16>(256 * z + 1), 2700});
    return s;
}

// The zone as it stands in a zone reply, eight bytes. `zone` must be a valid index, since at()
// does not accept one past the end.
QByteArray zoneBytes(const SimLampState &s, int zone)
{
    const SimZone &z = s.zones.at(zone);
    return colour(z.hue, z.saturation, z.brightness, z.kelvin);
}

// Each test gets a fresh simulator with the kitchen lamp already in it, and a client of its own. A
// failed ASSERT in SetUp keeps the test body from running.
class LampSimulatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.start());
        lamp = sim.addLamp(kitchen());
        ASSERT_EQ(lamp, 0);
        ASSERT_EQ(sim.addressOf(lamp), u"127.0.0.10"_s);
    }

    LampSimulator sim;
    Client client;
    int lamp = -1;
};

TEST_F(LampSimulatorTest, AnswersEveryRequestByteForByte)
{
    struct Case
    {
        const char *name;
        Req req;
        QList<QByteArray> expected;
    };
    const QByteArray t = KitchenTarget;
    // In the light state, 3412 dcfe 0080 ac0d is the colour (0x1234, 0xfedc, 0x8000, 3500) and the
    // closing ffff the power. The tag label case expects two replies in rising order of tag value,
    // as the kitchen holds labels for 1 and 4.
    const QList<Case> cases = {
        {"DEVICE_GETSERVICE, tagged to any lamp", {2, {}, zeros(8), 1, 0, Gwmr, true},
         {reply(3, hex("01") + le32(56700), t)}},
        {"LIGHT_GET", {101, {}, t},
         {reply(107, hex("3412 dcfe 0080 ac0d 0000 ffff") + label32("Kitchen") + zeros(8), t)}},
        {"DEVICE_GETVERSION", {32, {}, zeros(8), 1, 0, Gwmr, true},
         {reply(33, le32(1) + le32(27) + le32(0x00020050), t)}},
        {"DEVICE_GETTAGLABELS: one reply per tag", {29, {}, zeros(8), 1, 0, Gwmr, true},
         {reply(31, le64(1) + label32("Favourites"), t), reply(31, le64(4) + label32("Night"), t)}},
        {"DEVICE_GETTAGS", {26, {}, t}, {reply(28, le64(5), t)}},
        {"DEVICE_GETGROUP", {51, {}, t},
         {reply(53, GroupGuid + label32("Downstairs") + le64(0x1122334455667788ull), t)}},
        {"DEVICE_GETLOCATION", {48, {}, t},
         {reply(50, LocationGuid + label32("Home") + le64(0x0102030405060708ull), t)}},
        {"sequence and source are copied", {101, {}, t, 1, 0x9c, 0xdeadbeef},
         {reply(107, hex("3412 dcfe 0080 ac0d 0000 ffff") + label32("Kitchen") + zeros(8), t, 0x9c,
                0xdeadbeef)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The lists are compared whole, so a missing, surplus or reordered reply fails as much as
        // a wrong byte.
        EXPECT_EQ(client.repliesBeforeProbe(request(c.req), u"127.0.0.10"_s), c.expected);
    }
}

TEST_F(LampSimulatorTest, SetMessagesChangeTheLampAndAnswerAsLampsDo)
{
    const QByteArray t = KitchenTarget;
    const QByteArray newGuid = hex("aaaaaaaabbbbbbbbccccccccdddddddd");
    // `expected` covers what comes back over the wire and `check` what the simulator then holds. A
    // silent message can be judged by the second alone.
    struct Case
    {
        const char *name;
        Req req;
        QList<QByteArray> expected;
        std::function<void(const SimLampState &)> check;
    };
    // A fourth value of 0 in a request clears the flags, so neither reply nor acknowledgement is
    // wanted. The label, group and location cases leave it out and get the default of 1, reply
    // wanted.
    const QList<Case> cases = {
        {"DEVICE_SETLABEL answers with the label", {24, label32("Pantry"), t},
         {reply(25, label32("Pantry"), t)}, [](const SimLampState &s) { EXPECT_EQ(s.label, u"Pantry"_s); }},
        {"DEVICE_SETLABEL with 32 bytes and no zero", {24, QByteArray(32, 'x'), t},
         {reply(25, QByteArray(32, 'x'), t)},
         [](const SimLampState &s) { EXPECT_EQ(s.label, QString(32, u'x')); }},
        {"DEVICE_SETGROUP answers with the group", {52, newGuid + label32("Attic") + le64(77), t},
         {reply(53, newGuid + label32("Attic") + le64(77), t)},
         [&](const SimLampState &s) {
             EXPECT_EQ(s.groupGuid, newGuid);
             EXPECT_EQ(s.groupLabel, u"Attic"_s);
             EXPECT_EQ(s.groupUpdatedAt, 77u);
         }},
        {"DEVICE_SETLOCATION answers with the location", {49, newGuid + label32("Cabin") + le64(88), t},
         {reply(50, newGuid + label32("Cabin") + le64(88), t)},
         [&](const SimLampState &s) {
             EXPECT_EQ(s.locationGuid, newGuid);
             EXPECT_EQ(s.locationLabel, u"Cabin"_s);
             EXPECT_EQ(s.locationUpdatedAt, 88u);
         }},
        {"LIGHT_SETCOLOR is silent", {102, hex("00") + colour(100, 200, 300, 4000) + le32(400), t, 0},
         {},
         [](const SimLampState &s) {
             // The extra parentheses keep the commas inside the braces from being taken as
             // separators of macro arguments.
             EXPECT_EQ((SimZone{s.hue, s.saturation, s.brightness, s.kelvin}), (SimZone{100, 200, 300, 4000}));
         }},
        {"LIGHT_SETPOWER is silent", {117, le16(0) + le32(100), t, 0}, {},
         [](const SimLampState &s) { EXPECT_EQ(s.power, 0); }},
        {"DEVICE_SETTAGS is silent", {27, le64(0x8000000000000002ull) + zeros(24), t, 0}, {},
         [](const SimLampState &s) { EXPECT_EQ(s.tags, 0x8000000000000002ull); }},
        {"DEVICE_SETTAGLABELS names a tag", {30, le64(2) + label32("Porch"), t, 0}, {},
         [](const SimLampState &s) { EXPECT_EQ(s.tagLabels.value(2), u"Porch"_s); }},
        {"DEVICE_SETTAGLABELS with an empty label removes it", {30, le64(1) + zeros(32), t, 0}, {},
         [](const SimLampState &s) { EXPECT_FALSE(s.tagLabels.contains(1)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from the same state, so that none depends on the changes of the one
        // before.
        sim.setState(lamp, kitchen());
        EXPECT_EQ(client.repliesBeforeProbe(request(c.req), u"127.0.0.10"_s), c.expected);
        // The state can be read without a further wait: the probe's answer has arrived, so the set
        // message sent before it has been handled.
        c.check(sim.state(lamp));
    }
    // What a set message changed is what the lamp reports afterwards.
    sim.setState(lamp, kitchen());
    // The result is not needed, but the call still waits for the probe, so the label is set before
    // the next request goes out.
    client.repliesBeforeProbe(request({24, label32("Pantry"), t, 0}), u"127.0.0.10"_s);
    client.repliesBeforeProbe(request({117, le16(0) + le32(0), t, 0}), u"127.0.0.10"_s);
    EXPECT_EQ(client.repliesBeforeProbe(request({101, {}, t}), u"127.0.0.10"_s),
              QList<QByteArray>{reply(107, hex("3412 dcfe 0080 ac0d 0000 0000") + label32("Pantry") + zeros(8), t)});
}

TEST_F(LampSimulatorTest, AcknowledgesWhenAskedBeforeAnyReply)
{
    const QByteArray t = KitchenTarget;
    // An acknowledgement is type 45 without payload, carrying the sequence of the request it
    // confirms, here 5.
    const QByteArray ack = reply(45, {}, t, 5);
    EXPECT_EQ(client.repliesBeforeProbe(request({117, le16(0) + le32(0), t, 2, 5}), u"127.0.0.10"_s),
              QList<QByteArray>{ack});
    // Flags 3 set both bits, so two datagrams are due, the acknowledgement first. The power
    // request above had flags 2 and gets the acknowledgement alone.
    EXPECT_EQ(client.repliesBeforeProbe(request({26, {}, t, 3, 5}), u"127.0.0.10"_s),
              (QList<QByteArray>{ack, reply(28, le64(5), t, 5)}));
}

TEST_F(LampSimulatorTest, HubRequestIsAnsweredByEveryLampFromItsOwnAddress)
{
    SimLampState second = kitchen();
    second.target = hex("d073d5000003cc00");
    // Without an address given, lamps take successive ones: .10 from SetUp, then .11 and .12.
    const int other = sim.addLamp(second);
    const int third = sim.addLamp(strip(8));
    ASSERT_EQ(sim.addressOf(other), u"127.0.0.11"_s);
    ASSERT_EQ(sim.addressOf(third), u"127.0.0.12"_s);

    client.send(request({2, {}, zeros(8), 1, 0, Gwmr, true}), sim.hubAddress());
    // Keyed by sender address, because the order in which several lamps' answers arrive does not
    // matter here.
    QMap<QString, QByteArray> answers;
    for (const QNetworkDatagram &d : client.collect(3, 150)) {
        EXPECT_EQ(d.senderPort(), 56700);
        EXPECT_EQ(d.destinationPort(), client.port());
        answers.insert(d.senderAddress().toString(), d.data());
    }
    // Service 1 and the port as four bytes: 56700 is 0xdd7c, so 7c dd 00 00.
    const QByteArray service = hex("01") + le32(56700);
    EXPECT_EQ(answers, (QMap<QString, QByteArray>{{u"127.0.0.10"_s, reply(3, service, KitchenTarget)},
                                                   {u"127.0.0.11"_s, reply(3, service, second.target)},
                                                   {u"127.0.0.12"_s, reply(3, service, strip(8).target)}}));
}

TEST_F(LampSimulatorTest, RequestForAnotherTargetIsIgnored)
{
    SimLampState second = kitchen();
    second.target = hex("d073d5000003cc00");
    ASSERT_EQ(sim.addLamp(second), 1);

    // Through the hub only the named lamp answers.
    client.send(request({26, {}, second.target}), sim.hubAddress());
    // The 200 ms after the first answer give the kitchen lamp, which must not answer, time to be
    // caught if it does.
    const QList<QNetworkDatagram> got = client.collect(1, 200);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].senderAddress().toString(), u"127.0.0.11"_s);
    EXPECT_EQ(got[0].data(), reply(28, le64(5), second.target));

    // A lamp sent another lamp's target stays silent and unchanged, also for set messages.
    EXPECT_TRUE(client.repliesBeforeProbe(request({24, label32("Wrong"), second.target, 3}), u"127.0.0.10"_s)
                    .isEmpty());
    // The request had flags 3, so a lamp that accepted it would have acknowledged and answered as
    // well as taken the new label.
    EXPECT_EQ(sim.state(lamp).label, u"Kitchen"_s);
}

TEST_F(LampSimulatorTest, QuirksChangeTheReplies)
{
    const QByteArray t = KitchenTarget;
    // 12 bytes of colour and power, 32 of label and 8 zeros, 52 in all. The short and cut replies
    // below are taken from its front.
    const QByteArray fullState = hex("3412 dcfe 0080 ac0d 0000 ffff") + label32("Kitchen") + zeros(8);
    struct Case
    {
        const char *name;
        std::function<void(SimQuirks &)> quirk;
        Req req;
        QList<QByteArray> expected;
    };
    // The expected size field follows the cut payload, as reply() computes it from what it is
    // given: with 4 bytes left of the light state, hue and saturation, it says 40. The datagram is
    // then consistent in itself but too short for its type.
    const QList<Case> cases = {
        {"service 2", [](SimQuirks &q) { q.service = 2; }, {2, {}},
         {reply(3, hex("02") + le32(56700), t)}},
        {"service port 0", [](SimQuirks &q) { q.servicePort = 0; }, {2, {}},
         {reply(3, hex("01") + le32(0), t)}},
        {"payload cut to 4 bytes", [](SimQuirks &q) { q.truncatePayloadTo = 4; }, {101, {}, t},
         {reply(107, fullState.left(4), t)}},
        {"payload cut to nothing", [](SimQuirks &q) { q.truncatePayloadTo = 0; }, {51, {}, t},
         {reply(53, {}, t)}},
        {"36-byte LIGHT_STATE", [](SimQuirks &q) { q.shortLightState = true; }, {101, {}, t},
         {reply(107, fullState.left(12) + zeros(24), t)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built from the defaults for every case, so that quirks do not add up from one case to
        // the next.
        SimQuirks quirks;
        c.quirk(quirks);
        sim.setQuirks(lamp, quirks);
        client.send(request(c.req), u"127.0.0.10"_s);
        // Waits for a first datagram and takes what is pending with it; if none comes within 3 s
        // the empty list fails the comparison.
        EXPECT_EQ(client.collectBytes(1, 0), c.expected);
    }
}

TEST_F(LampSimulatorTest, ReplyFromAnotherPort)
{
    SimQuirks quirks;
    // Only the port replies leave from changes; requests still go to 56700.
    quirks.replyFromPort = 56711;
    ASSERT_TRUE(sim.setQuirks(lamp, quirks));
    client.send(request({2, {}}), sim.hubAddress());
    QList<QNetworkDatagram> got = client.collect(1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].senderAddress().toString(), u"127.0.0.10"_s);
    EXPECT_EQ(got[0].senderPort(), 56711);

    // Default quirks bring the usual port back, which the second request confirms.
    sim.setQuirks(lamp, {});
    client.send(request({2, {}}), u"127.0.0.10"_s);
    got = client.collect(1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].senderPort(), 56700);
}

TEST_F(LampSimulatorTest, DroppedAndDelayedReplies)
{
    SimQuirks quirks;
    quirks.dropReplies = true;
    sim.setQuirks(lamp, quirks);
    client.send(request({101, {}, KitchenTarget}), u"127.0.0.10"_s);
    // The log shows that the request was received, so the silence checked next is a dropped reply
    // and not a datagram still on its way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.received().size() == 1; }, 3000));
    EXPECT_TRUE(client.collect(0, 200).isEmpty());
    // A dropped set message still changes the lamp.
    client.send(request({117, le16(0) + le32(0), KitchenTarget, 0}), u"127.0.0.10"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.state(lamp).power == 0; }, 3000));

    // Clears dropReplies, which would otherwise remain set and leave nothing to time.
    quirks = {};
    quirks.replyDelayMs = 400;
    sim.setQuirks(lamp, quirks);
    QElapsedTimer clock;
    clock.start();
    client.send(request({26, {}, KitchenTarget}), u"127.0.0.10"_s);
    EXPECT_EQ(client.collectBytes(1), QList<QByteArray>{reply(28, le64(5), KitchenTarget)});
    // The clock was started before the request was sent, so it covers the whole delay. The limit
    // is 50 ms below the 400 set, which leaves room for a timer that fires somewhat early.
    EXPECT_GE(clock.elapsed(), 350);
}

TEST_F(LampSimulatorTest, ZoneRepliesInBothForms)
{
    // Twelve zones are one and a half blocks of eight: the second block holds zones 8 to 11 and
    // then four zones of zeros.
    const SimLampState s = strip(12);
    const int z = sim.addLamp(s);
    const QString address = sim.addressOf(z);
    const QByteArray t = s.target;
    QByteArray firstBlock, secondBlock;
    for (int k = 0; k < 8; ++k) {
        firstBlock += zoneBytes(s, k);
        secondBlock += k + 8 < 12 ? zoneBytes(s, k + 8) : zeros(8); // past the last zone: zero
    }
    // A single zone state is ten bytes: the number of zones on the strip, the index of this one,
    // and its colour. A block reply opens with the same two, the index being that of its first
    // zone.
    const auto stateZone = [&](int zone) { return reply(503, le(12, 1) + le(zone, 1) + zoneBytes(s, zone), t); };
    struct Case
    {
        const char *name;
        ZoneReplyForm form;
        int start, end;
        QList<QByteArray> expected;
    };
    // Both ends of the range are inclusive, so 9 to 11 gives three replies. The end is brought
    // back to the last zone, 255 to 11 here, but the start is not: from 12 on there is nothing to
    // report.
    const QList<Case> cases = {
        {"blocks of eight", ZoneReplyForm::Multi506, 0, 11,
         {reply(506, hex("0c00") + firstBlock, t), reply(506, hex("0c08") + secondBlock, t)}},
        {"an end past the last zone is the last zone", ZoneReplyForm::Multi506, 0, 255,
         {reply(506, hex("0c00") + firstBlock, t), reply(506, hex("0c08") + secondBlock, t)}},
        {"one zone asked for: one zone state", ZoneReplyForm::Multi506, 0, 0, {stateZone(0)}},
        {"one zone state per zone", ZoneReplyForm::PerZone503, 9, 11, {stateZone(9), stateZone(10), stateZone(11)}},
        {"a start past the last zone: nothing", ZoneReplyForm::PerZone503, 12, 20, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimQuirks quirks;
        quirks.zoneForm = c.form;
        sim.setQuirks(z, quirks);
        EXPECT_EQ(client.repliesBeforeProbe(request({502, le(c.start, 1) + le(c.end, 1), t}), address), c.expected);
    }
    // A lamp without zones does not answer.
    EXPECT_TRUE(client.repliesBeforeProbe(request({502, hex("0007"), KitchenTarget}), u"127.0.0.10"_s).isEmpty());
}

TEST_F(LampSimulatorTest, ZoneColoursAreSetStagedAndApplied)
{
    const int z = sim.addLamp(strip(8));
    const QString address = sim.addressOf(z);
    const QByteArray t = strip(8).target;
    // Sends one zone colour request and returns once the lamp has handled it, so the state can be
    // compared right after. `end` is inclusive. `apply` is 1 to set at once, 0 to stage, and 2 to
    // apply only what was staged before. Only the hue varies; the other three values match `red`
    // and `blue`.
    const auto setZones = [&](int start, int end, quint16 hue, int apply) {
        client.repliesBeforeProbe(request({501, le(start, 1) + le(end, 1) + colour(hue, 1, 2, 3) + le32(100)
                                                  + le(apply, 1), t, 0}),
                                  address);
    };
    const SimZone red{500, 1, 2, 3}, blue{900, 1, 2, 3};

    setZones(2, 4, 500, 1);
    QList<SimZone> expected = strip(8).zones;
    expected[2] = expected[3] = expected[4] = red;
    EXPECT_EQ(sim.state(z).zones, expected);

    setZones(6, 6, 900, 0); // staged only
    EXPECT_EQ(sim.state(z).zones, expected);
    setZones(0, 0, 1234, 2); // applies what is staged, ignoring its own colour
    // Zone 0 keeps its old colour although the last request named it with hue 1234; only the
    // staged zone 6 changes.
    expected[6] = blue;
    EXPECT_EQ(sim.state(z).zones, expected);

    // A whole-lamp colour colours every zone.
    client.repliesBeforeProbe(request({102, hex("00") + colour(7, 8, 9, 10) + le32(100), t, 0}), address);
    EXPECT_EQ(sim.state(z).zones, QList<SimZone>(8, SimZone{7, 8, 9, 10}));
}

TEST_F(LampSimulatorTest, MalformedDatagramsAreLoggedAndIgnored)
{
    const QByteArray t = KitchenTarget;
    // The size field still says 36 while the datagram is 38 bytes long.
    QByteArray longerThanItsSize = request({101, {}, t}) + "xx";
    QByteArray otherProtocol = request({101, {}, t});
    // Offset 2 is the low byte of the little-endian protocol word, so this turns 0x1400 into
    // 0x1401 and leaves the flag bits above it as they were.
    otherProtocol[2] = 0x01; // protocol 1025
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    // The first five are wrong in the header or its size; the rest have a consistent header but a
    // payload too short for the type, or an unknown type. Several ask for an acknowledgement, and
    // must not get even that.
    const QList<Case> cases = {
        {"empty", {}},
        {"shorter than a header", request({101, {}, t}).left(20)},
        {"size field larger than the datagram", request({24, label32("Oops"), t}).left(50)},
        {"size field smaller than the datagram", longerThanItsSize},
        {"another protocol", otherProtocol},
        {"DEVICE_SETLABEL with a short label", request({24, "Oops", t, 3})},
        {"DEVICE_SETGROUP without its time", request({52, GroupGuid + label32("Oops"), t, 3})},
        {"LIGHT_SETCOLOR without its colour", request({102, hex("0001"), t, 2})},
        {"MULTIZONE_GETCOLORZONES without its range", request({502, {}, t})},
        {"a type lamps do not know", request({999, {}, t})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sim.clearLog();
        EXPECT_TRUE(client.repliesBeforeProbe(c.bytes, u"127.0.0.10"_s).isEmpty());
        EXPECT_EQ(sim.state(lamp), kitchen());
        // The datagram under test and the probe that followed it; the log was cleared just before,
        // so nothing else is counted.
        ASSERT_EQ(sim.received().size(), 2);
        EXPECT_EQ(sim.received().at(0).bytes, c.bytes);
    }
}

TEST_F(LampSimulatorTest, LogsEveryDatagramReceived)
{
    QList<int> signalled;
    QObject::connect(&sim, &LampSimulator::datagramReceived, &sim,
                     [&](int index, const QByteArray &) { signalled.append(index); });
    // Taken before the first send, as the lower bound for the times in the log.
    const QDateTime before = QDateTime::currentDateTime();
    const QByteArray toHub = request({2, {}, zeros(8), 1, 0, Gwmr, true});
    const QByteArray toLamp = request({101, {}, KitchenTarget});
    client.send(toHub, sim.hubAddress());
    // Waiting for the first entry before sending the second fixes their order in the log; the two
    // go to different addresses.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.received().size() == 1; }, 3000));
    client.send(toLamp, u"127.0.0.10"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.received().size() == 2; }, 3000));
    const QList<LampSimulator::LoggedDatagram> log = sim.received();
    EXPECT_EQ(log[0].destination.toString(), sim.hubAddress());
    EXPECT_EQ(log[0].bytes, toHub);
    EXPECT_EQ(log[1].destination.toString(), u"127.0.0.10"_s);
    EXPECT_EQ(log[1].bytes, toLamp);
    for (const auto &entry : log) {
        EXPECT_EQ(entry.source.toString(), u"127.0.0.1"_s);
        EXPECT_EQ(entry.sourcePort, client.port());
        EXPECT_GE(entry.time, before);
    }
    // The signal names the receiver by lamp index, with -1 for the hub. The hub's datagram is
    // reported once, not again for the lamp it reaches.
    EXPECT_EQ(signalled, (QList<int>{-1, 0}));
    // With a type given, received() returns only the datagrams of that type: one LIGHT_GET, and no
    // LIGHT_SETPOWER.
    ASSERT_EQ(sim.received(101).size(), 1);
    EXPECT_EQ(sim.received(101).at(0).bytes, toLamp);
    EXPECT_TRUE(sim.received(117).isEmpty());
    sim.clearLog();
    EXPECT_TRUE(sim.received().isEmpty());
}

TEST_F(LampSimulatorTest, LampsChangeMoveAndGo)
{
    // Another application changed the lamp.
    SimLampState changed = kitchen();
    changed.label = u"Larder"_s;
    changed.hue = 0xabcd;
    sim.setState(lamp, changed);
    EXPECT_EQ(client.repliesBeforeProbe(request({101, {}, KitchenTarget}), u"127.0.0.10"_s),
              QList<QByteArray>{reply(107, hex("cdab dcfe 0080 ac0d 0000 ffff") + label32("Larder") + zeros(8),
                                      KitchenTarget)});

    // Moved: it answers from the new address, and the old one is free.
    ASSERT_TRUE(sim.moveLamp(lamp, u"127.0.0.40"_s));
    EXPECT_EQ(sim.addressOf(lamp), u"127.0.0.40"_s);
    client.send(request({2, {}}), sim.hubAddress());
    QList<QNetworkDatagram> got = client.collect(1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].senderAddress().toString(), u"127.0.0.40"_s);
    {
        QUdpSocket old;
        // DontShareAddress makes the bind fail while another socket holds the address and port, so
        // success shows that the lamp has let go of it. The block closes this socket again at its
        // end.
        EXPECT_TRUE(old.bind(QHostAddress(u"127.0.0.10"_s), 56700, QAbstractSocket::DontShareAddress));
    }

    // Removed: the hub's request goes unanswered, and the address can take a new lamp.
    sim.removeLamp(lamp);
    EXPECT_FALSE(sim.hasLamp(lamp));
    client.send(request({2, {}}), sim.hubAddress());
    EXPECT_TRUE(client.collect(0, 200).isEmpty());
    const int again = sim.addLamp(kitchen(), u"127.0.0.40"_s);
    // Index 0 is not handed out again after the removal, so an index kept from before cannot come
    // to mean another lamp.
    EXPECT_EQ(again, 1);
    client.send(request({2, {}}), u"127.0.0.40"_s);
    EXPECT_EQ(client.collect(1).size(), 1);
}

// Uses no fixture, because it needs a simulator with other options and one that is refused at
// start.
TEST(LampSimulatorAddresses, StaysOnLoopbackAndRefusesTakenAddresses)
{
    LampSimulator::Options outside;
    outside.hubAddress = u"192.168.1.255"_s;
    LampSimulator refused(outside);
    QString error;
    // A hub address outside loopback is refused by start(), and the error names it, so the cause
    // can be told from an address already in use.
    EXPECT_FALSE(refused.start(&error));
    EXPECT_TRUE(error.contains(u"192.168.1.255"_s)) << error.toStdString();

    LampSimulator sim;
    ASSERT_TRUE(sim.start());
    EXPECT_EQ(sim.addLamp(kitchen(), u"10.0.0.5"_s), -1);
    EXPECT_EQ(sim.addLamp(kitchen(), u"255.255.255.255"_s), -1);
    const int first = sim.addLamp(kitchen(), u"127.0.0.30"_s);
    ASSERT_GE(first, 0);
    EXPECT_EQ(sim.addLamp(kitchen(), u"127.0.0.30"_s), -1) << "two lamps may not share an address";
    EXPECT_FALSE(sim.moveLamp(first, u"10.1.2.3"_s));
    // A refused move leaves the lamp where it was.
    EXPECT_EQ(sim.addressOf(first), u"127.0.0.30"_s);

    // A second simulator cannot take the same hub.
    LampSimulator twin;
    // `sim` is still running and holds the default hub address, which the twin would need as well.
    EXPECT_FALSE(twin.start());

    // Lamps without a target of their own get distinct ones.
    const int a = sim.addLamp({});
    const int b = sim.addLamp({});
    EXPECT_EQ(sim.state(a).target.size(), 8);
    EXPECT_NE(sim.state(a).target, sim.state(b).target);
}

} // namespace
