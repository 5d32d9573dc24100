/*
 * Feeds hand-built reply datagrams straight into the engine's receive callback and checks what
 * follows: the lamp records, the delegate calls, the requests queued and the lines logged. The
 * helpers at the top build payloads field by field, and receive() wraps them in a reply from a
 * given address. Many tests start with discoverLamp(), because replies other than a service reply
 * need a lamp already on record. The delegate collects calls until it is cleared, so a test clears
 * it before checking the effect of the next reply alone. The engine's records are shared handles,
 * and a record fetched once shows later changes.
 */
#include "engine/EngineRoom.h"
#include "engine/LifxFrame.h"
#include "engine/LifxMessage.h"
#include "foundation/UserDefaults.h"
#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

// The target field is eight bytes: six of address and two of zero. lampID is the same eight bytes
// in hex and has to be changed along with it.
const QByteArray mac = QByteArray::fromHex("d073d5000001" "0000");
const QString lampID = u"d073d50000010000"_s;
const QHostAddress lampAddress(u"127.0.0.31"_s);

QByteArray le16(quint16 v)
{
    // qToLittleEndian writes through a raw pointer, so the array must have its full size
    // beforehand.
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray servicePayload(quint8 service, quint32 port)
{
    // One byte of service and four of port make 5 bytes, the least the engine accepts for this
    // reply.
    return QByteArray(1, static_cast<char>(service)) + le32(port);
}

QByteArray labelBytes(const QByteArray &text)
{
    // The label field is 32 bytes, padded with zeros. The text must not be longer than that, or
    // the field would outgrow its size and shift what follows it.
    return text + QByteArray(32 - text.size(), '\0');
}

QByteArray lightStatePayload(quint16 hue, quint16 sat, quint16 bri, quint16 kelvin, quint16 power,
                             const QByteArray &label = {})
{
    // Six 16-bit fields make 12 bytes, with a zero field between kelvin and power. With a label
    // the payload is 12 + 32 + 8 = 52 bytes.
    QByteArray p = le16(hue) + le16(sat) + le16(bri) + le16(kelvin) + le16(0) + le16(power);
    // The default argument is a null array, which is not the same as an empty one: passing ""
    // still adds a label field, filled with zeros.
    if (label.isNull())
        return p + QByteArray(20, '\0'); // 32 bytes: no label field
    return p + labelBytes(label) + QByteArray(8, '\0');
}

QByteArray zoneColour(quint16 hue, quint16 sat, quint16 bri, quint16 kelvin)
{
    return le16(hue) + le16(sat) + le16(bri) + le16(kelvin);
}

QByteArray multiZonePayload(quint8 index, const QList<quint16> &hues)
{
    // The first byte is 16 whatever the number of hues, and the second is the index of the first
    // zone. Eight hues give 2 + 8 * 8 = 66 bytes, the least the engine accepts, so a shorter list
    // would be refused.
    QByteArray p(1, '\x10');
    p += static_cast<char>(index);
    for (quint16 hue : hues)
        p += zoneColour(hue, 0, 65535, 3500);
    return p;
}

class EngineReceive : public ::testing::Test
{
protected:
    EngineReceive() : defaults(dir.filePath(u"defaults.plist"_s))
    {
        EngineRoom::Options options;
        // With the queue stopped no request goes out by itself, so queue sizes can be compared
        // exactly.
        options.startQueue = false; // requests stay in the queue, where the test sees them
        options.broadcastAddress = u"127.0.0.255"_s;
        engine = std::make_unique<EngineRoom>(defaults, options);
        engine->setDelegate(&delegate);
    }

    void receive(quint16 type, const QByteArray &payload, const QByteArray &target = mac,
                 const QHostAddress &from = lampAddress, quint16 port = 56700)
    {
        // No network is involved: the datagram goes directly to the callback that a socket would
        // call. The defaults describe the one known lamp at its own address, and a test overrides
        // only what it wants to differ.
        engine->udpSocketDidReceiveDataFromAddress(replyDatagram(type, target, payload), from, port);
    }

    PlistDict discoverLamp()
    {
        receive(LifxMessage::DeviceStateService, servicePayload(1, 56700));
        // Clearing here hides the calls made by the discovery itself, so callers see only what
        // their own replies cause.
        delegate.clear();
        // The result is a handle on the live record. Callers keep it and read later changes
        // through it without another lookup.
        return *engine->getRespondingLampWithID(lampID);
    }

    QList<qint64> zoneOrder(const PlistDict &lamp) const
    {
        // The order is the one stored in the record and is not sorted, because some tests check
        // that order itself.
        QList<qint64> order;
        for (const PlistValue &zone : lamp.array(u"zones"_s).values())
            order.append(zone.toDict().integer(u"zone"_s));
        return order;
    }

    // The order of these members matters. dir comes before defaults, whose path is made from it in
    // the constructor. engine comes last, so it is destroyed first, while the delegate it was
    // given still exists.
    QTemporaryDir dir;
    UserDefaults defaults;
    RecordingDelegate delegate;
    std::unique_ptr<EngineRoom> engine;
};

TEST_F(EngineReceive, FirstContactMakesARecordAndTheFirstStateNamesTheLamp)
{
    receive(LifxMessage::DeviceStateService, servicePayload(1, 56700));
    const auto lamp = engine->getRespondingLampWithID(lampID);
    ASSERT_TRUE(lamp);
    EXPECT_EQ(lamp->string(u"address"_s), u"127.0.0.31"_s);
    EXPECT_EQ(lamp->data(u"MAC"_s), mac);
    EXPECT_EQ(lamp->string(u"label"_s), QString());
    EXPECT_EQ(lamp->dict(u"service"_s).integer(u"port"_s), 56700);
    EXPECT_TRUE(lamp->dict(u"service"_s).value(u"updated_at"_s).toDate().isValid());
    EXPECT_EQ(delegate.calls(), QStringList{u"engineIsSsearching:NO"_s});
    EXPECT_EQ(engine->sendQueue().size(), 1); // the LIGHT_GET to the new lamp
    EXPECT_FALSE(engine->knownIPs()); // known once it answers a request sent to it

    delegate.clear();
    receive(LifxMessage::LightState, lightStatePayload(1000, 65535, 65535, 3500, 65535, "Porch"));
    EXPECT_EQ(delegate.calls(), (QStringList{u"lampStatesChanged"_s, u"newLampsAdded"_s}));
    // Hue is kept as sent. Saturation is inverted, so 65535 becomes 0. Brightness is scaled from
    // 65535 to 255, and warmth is 9000 - 3500 = 5500.
    EXPECT_EQ(lamp->integer(u"colour"_s), 1000);
    EXPECT_EQ(lamp->integer(u"saturation"_s), 0);
    EXPECT_EQ(lamp->integer(u"brightness"_s), 255);
    EXPECT_EQ(lamp->integer(u"warmth"_s), 5500);
    EXPECT_TRUE(lamp->boolean(u"onoff"_s));
    EXPECT_EQ(lamp->string(u"label"_s), u"Porch"_s);

    delegate.clear();
    // The same state and label again must cause no delegate call, since calls report changes and
    // not replies.
    receive(LifxMessage::LightState, lightStatePayload(1000, 65535, 65535, 3500, 65535, "Porch"));
    EXPECT_TRUE(delegate.calls().isEmpty());

    // A second service reply from the same address makes no second record.
    receive(LifxMessage::DeviceStateService, servicePayload(1, 56700));
    EXPECT_EQ(engine->respondingLamps()->size(), 1);
}

TEST_F(EngineReceive, ServiceRepliesThatMakeNoRecord)
{
    StderrCapture log;
    // Neither reply may register a lamp: the first names a service other than 1, the second has
    // port 0. The empty queue shows that no request was made for them either.
    receive(LifxMessage::DeviceStateService, servicePayload(2, 56700));
    receive(LifxMessage::DeviceStateService, servicePayload(1, 0));
    EXPECT_FALSE(engine->respondingLamps());
    EXPECT_TRUE(delegate.calls().isEmpty());
    EXPECT_EQ(engine->sendQueue().size(), 0);
}

TEST_F(EngineReceive, ALampAtANewAddressGetsASecondRecordAndLookupsFindTheFirst)
{
    StderrCapture log;
    receive(LifxMessage::DeviceStateService, servicePayload(1, 56700));
    receive(LifxMessage::DeviceStateService, servicePayload(1, 56700), mac, QHostAddress(u"127.0.0.32"_s), 56701);
    // A record belongs to a target at an address, so the same target heard from a second address
    // is added beside the first. Lookups by identifier return the earlier record.
    ASSERT_EQ(engine->respondingLamps()->size(), 2);
    EXPECT_EQ(engine->getRespondingLampWithID(lampID)->string(u"address"_s), u"127.0.0.31"_s);
    EXPECT_TRUE(log.lines().contains(u"**** lamp responding on a port other than 56700 - please contact Support"_s));
}

// A reply naming a known lamp counts only from where that lamp answers; a lamp that
// moved is found again by discovery and is then heard at its new address.
TEST_F(EngineReceive, RepliesForAKnownLampFromAnotherAddressAreIgnored)
{
    const PlistDict lamp = discoverLamp();
    receive(LifxMessage::LightState, lightStatePayload(1000, 0, 65535, 3500, 65535, "Porch"));
    // lamp is a live handle, so the comparison needs a deep copy. Without it the record would be
    // compared with itself and would match after any change.
    const PlistDict before = lamp.deepCopy();
    delegate.clear();

    const QHostAddress stranger(u"127.0.0.99"_s);
    // The payloads all have an acceptable length, so the sender's address is the only reason left
    // for ignoring them.
    const std::pair<quint16, QByteArray> forged[] = {
        {LifxMessage::LightState, lightStatePayload(0, 0, 0, 3500, 0, "HIJACKED")},
        {LifxMessage::DeviceStateLabel, labelBytes("HIJACKED")},
        {LifxMessage::MultizoneStateMultizone, multiZonePayload(0, {1, 2, 3, 4, 5, 6, 7, 8})},
        {LifxMessage::DeviceStateVersion, le32(1) + le32(32) + le32(0)},
        {LifxMessage::DeviceStateTags, QByteArray(8, '\xff')},
    };
    for (const auto &[type, payload] : forged)
        receive(type, payload, mac, stranger);
    EXPECT_EQ(lamp, before);
    EXPECT_EQ(engine->getRespondingLampWithID(lampID)->string(u"label"_s), u"Porch"_s);
    EXPECT_FALSE(delegate.calls().contains(u"lampStatesChanged"_s));
    EXPECT_FALSE(delegate.calls().contains(u"newLampsAdded"_s));

    // The service reply registers the target at the new address. After that the label from there
    // is accepted, and it lands in the first record, the one lamp refers to.
    receive(LifxMessage::DeviceStateService, servicePayload(1, 56700), mac, stranger);
    receive(LifxMessage::DeviceStateLabel, labelBytes("Moved"), mac, stranger);
    EXPECT_EQ(lamp.string(u"label"_s), u"Moved"_s);
}

TEST_F(EngineReceive, StateEqualToTheAbsentValuesIsNoChange)
{
    const PlistDict lamp = discoverLamp();
    // Each value converts to what a missing key reads as: saturation 65535 to 0, brightness 127 /
    // 257 to 0, warmth 9000 - 9000 to 0, and hue and power are 0 already. Nothing is stored, so
    // nothing is reported.
    receive(LifxMessage::LightState, lightStatePayload(0, 65535, 127, 9000, 0));
    EXPECT_FALSE(lamp.contains(u"colour"_s));
    EXPECT_FALSE(lamp.contains(u"onoff"_s));
    EXPECT_TRUE(delegate.calls().isEmpty());
}

TEST_F(EngineReceive, ShortLightStateLeavesTheLabel)
{
    const PlistDict lamp = discoverLamp();
    // The cut leaves 12 bytes of state and 24 of the 32 label bytes. The state is taken because 36
    // is over the minimum of 32. The label is not, although all of "Hall" is there.
    receive(LifxMessage::LightState, lightStatePayload(5, 0, 65535, 2500, 65535, "Hall").left(36));
    EXPECT_EQ(lamp.integer(u"colour"_s), 5);
    EXPECT_EQ(lamp.string(u"label"_s), QString());
    EXPECT_EQ(delegate.calls(), QStringList{u"lampStatesChanged"_s});

    receive(LifxMessage::DeviceStateLabel, labelBytes("Hall"));
    EXPECT_EQ(lamp.string(u"label"_s), u"Hall"_s);
    // The list also holds the call from the light state, since the delegate was not cleared. The
    // label adds only newLampsAdded.
    EXPECT_EQ(delegate.calls(), (QStringList{u"lampStatesChanged"_s, u"newLampsAdded"_s}));
}

TEST_F(EngineReceive, BrokenLabelKeepsTheOldOne)
{
    const PlistDict lamp = discoverLamp();
    receive(LifxMessage::DeviceStateLabel, labelBytes("Hall"));
    StderrCapture log;
    // The payload has the full 32 bytes and so passes the length check. It fails later, because
    // the byte ff cannot occur in UTF-8.
    receive(LifxMessage::DeviceStateLabel, QByteArray("\xff") + QByteArray(31, 'x'));
    EXPECT_EQ(lamp.string(u"label"_s), u"Hall"_s);
    ASSERT_FALSE(log.lines().isEmpty());
    EXPECT_TRUE(log.lines().last().startsWith(u"Unable to make label from response: <"_s));
}

TEST_F(EngineReceive, ZoneReportsKeepArrivalOrderAndTellWhatChanged)
{
    const PlistDict lamp = discoverLamp();
    const QList<quint16> hues{8, 9, 10, 11, 12, 13, 14, 15};
    receive(LifxMessage::MultizoneStateMultizone, multiZonePayload(8, hues));
    EXPECT_EQ(zoneOrder(lamp), (QList<qint64>{8, 9, 10, 11, 12, 13, 14, 15}));
    // One call is made for each new zone, so a reply with eight unknown zones makes eight.
    EXPECT_EQ(delegate.calls(), QStringList(8, u"newZoneAdded"_s));

    delegate.clear();
    receive(LifxMessage::MultizoneStateMultizone, multiZonePayload(8, hues));
    EXPECT_TRUE(delegate.calls().isEmpty());

    QList<quint16> changed = hues;
    // Position 2 in a reply starting at zone 8 is zone 10. A changed zone is taken out and
    // appended, so 10 moves to the end while the unchanged ones keep their places.
    changed[2] = 999;
    receive(LifxMessage::MultizoneStateMultizone, multiZonePayload(8, changed));
    EXPECT_EQ(zoneOrder(lamp), (QList<qint64>{8, 9, 11, 12, 13, 14, 15, 10}));
    EXPECT_EQ(delegate.calls(), QStringList{u"lampZoneStatesChanged"_s});
    EXPECT_EQ(EngineRoom::getZoneFromLamp(10, lamp)->integer(u"colour"_s), 999);

    // A lamp with zones takes power from LIGHT_STATE and tells of a change of power only;
    // its colour is the zones' rolled up.
    delegate.clear();
    receive(LifxMessage::LightState, lightStatePayload(1, 2, 3, 4, 65535));
    EXPECT_TRUE(lamp.boolean(u"onoff"_s));
    EXPECT_EQ(delegate.calls(), QStringList{u"lampStatesChanged"_s});
    // 5500 is 9000 - 3500, from the kelvin of the zones. The kelvin of 4 in the light state would
    // have given 8996.
    EXPECT_EQ(lamp.integer(u"warmth"_s), 5500);
    delegate.clear();
    // The colour fields differ but the power is the same, so no call follows. The next reply
    // changes the power alone and is reported.
    receive(LifxMessage::LightState, lightStatePayload(5, 6, 7, 8, 65535));
    EXPECT_TRUE(delegate.calls().isEmpty());
    receive(LifxMessage::LightState, lightStatePayload(5, 6, 7, 8, 0));
    EXPECT_FALSE(lamp.boolean(u"onoff"_s));
    EXPECT_EQ(delegate.calls(), QStringList{u"lampStatesChanged"_s});
}

TEST_F(EngineReceive, ZoneIndicesWrapAtEightBitsAndSingleZoneReportsCount)
{
    const PlistDict lamp = discoverLamp();
    receive(LifxMessage::MultizoneStateMultizone, multiZonePayload(250, {0, 1, 2, 3, 4, 5, 6, 7}));
    // The index is one byte, so the seventh zone after 250 is 257 - 256 = 1.
    EXPECT_EQ(zoneOrder(lamp), (QList<qint64>{250, 251, 252, 253, 254, 255, 0, 1}));

    // The first byte is the zone count, 0x10 = 16, and the second is the zone index, 3. The kelvin
    // of 2700 gives a warmth of 9000 - 2700 = 6300.
    receive(LifxMessage::MultizoneStateZone, QByteArray("\x10\x03", 2) + zoneColour(7, 0, 65535, 2700));
    EXPECT_EQ(lamp.integer(u"zonecount"_s), 16);
    EXPECT_EQ(EngineRoom::getZoneFromLamp(3, lamp)->integer(u"warmth"_s), 6300);
}

// A strip of ten zones fills the rest of its second eight-colour reply with zones it does
// not have: once its count is known they are not recorded, and those recorded before the
// count arrived are dropped.
TEST_F(EngineReceive, ZonesAtOrPastTheZoneCountAreNotRecorded)
{
    const PlistDict lamp = discoverLamp();
    receive(LifxMessage::MultizoneStateMultizone, multiZonePayload(8, {1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_EQ(zoneOrder(lamp).size(), 8); // no count yet: all eight are taken
    delegate.clear();

    // The length is given because the second byte is zero and would otherwise end the string. The
    // count is now 10, so zones 10 to 15 are dropped and zone 0 is appended after 8 and 9.
    receive(LifxMessage::MultizoneStateZone, QByteArray("\x0a\x00", 2) + zoneColour(9, 0, 65535, 3500));
    EXPECT_EQ(zoneOrder(lamp), (QList<qint64>{8, 9, 0}));
    EXPECT_EQ(delegate.calls(), (QStringList{u"newZoneAdded"_s, u"newZoneAdded"_s})); // the drop, then zone 0
    delegate.clear();

    // Zones 8 and 9 get new hues and move behind zone 0, each with one call. The other six entries
    // are zones 10 to 15, past the count, and the single report for zone 12 is ignored too.
    receive(LifxMessage::MultizoneStateMultizone, multiZonePayload(8, {11, 12, 0, 0, 0, 0, 0, 0}));
    receive(LifxMessage::MultizoneStateZone, QByteArray("\x0a\x0c", 2) + zoneColour(9, 0, 0, 0));
    EXPECT_EQ(zoneOrder(lamp), (QList<qint64>{0, 8, 9}));
    EXPECT_EQ(delegate.calls(), (QStringList{u"lampZoneStatesChanged"_s, u"lampZoneStatesChanged"_s}));
    // The three recorded zones are at full brightness. Zone 12 was sent with a brightness of 0,
    // which must not pull the rolled-up value down.
    EXPECT_FLOAT_EQ(engine->settingsForMultiZoneLamp(lamp).real(u"brightness"_s), 255.0f);
}

// Only addresses can reach a lamp: names are left out, each logged once for the run.
TEST_F(EngineReceive, HostNamesInManualAddressesAreLeftOutWithOneLogLineEach)
{
    // Entries are separated by commas, spaces and line breaks alike. The short form 127.1 is not
    // taken as an address, and the last entry starts with an escape character that must not reach
    // the log.
    defaults.setValue(u"manualIPAddresses"_s, u"lamp.local, 127.0.0.5 hall.lan\n127.1 \x1b]0;x"_s);
    StderrCapture log;
    // Reading the setting again must not log again: three passes over three refused entries give 3
    // lines, not 9.
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_EQ(engine->getManualIPs(), QSet<QString>{u"127.0.0.5"_s});
    const QStringList lines = log.lines().filter(u"manualIPAddresses: "_s);
    EXPECT_EQ(lines.size(), 3) << lines.join(u'|').toStdString(); // lamp.local, hall.lan, 127.1
    EXPECT_EQ(lines.filter(u"\"lamp.local\""_s).size(), 1);
    for (const QString &line : lines)
        EXPECT_FALSE(line.contains(u'\x1b'));
}

TEST_F(EngineReceive, TagsNamingNoKnownTagStillTellNewLamps)
{
    discoverLamp();
    // The mask sets bit 0, for which no label has been received. No "tags" entry is made, yet the
    // delegate is still told.
    receive(LifxMessage::DeviceStateTags, QByteArray::fromHex("0100000000000000"));
    EXPECT_EQ(delegate.calls(), QStringList{u"newLampsAdded"_s});
    EXPECT_FALSE(engine->getRespondingLampWithID(lampID)->contains(u"tags"_s));
}

TEST_F(EngineReceive, RefusalsAndUnknownsAreLoggedAtEveryVerbosity)
{
    discoverLamp();
    struct Case {
        quint16 type;
        int minimum;
        QString name;
    };
    // Each row pairs a message type with its least payload length and the name used in the log
    // line. The rows must follow the engine's own limits, since the loop sends exactly one byte
    // less.
    const Case cases[] = {
        {3, 5, u"DEVICE_STATESERVICE"_s},      {25, 32, u"DEVICE_STATELABEL"_s},
        {28, 8, u"DEVICE_STATETAGS"_s},        {31, 40, u"DEVICE_STATETAGLABELS"_s},
        {107, 32, u"LIGHT_STATE"_s},           {33, 12, u"DEVICE_STATEVERSION"_s},
        {53, 56, u"DEVICE_STATEGROUP"_s},      {50, 56, u"DEVICE_STATELOCATION"_s},
        {503, 10, u"MULTIZONE_STATEZONE"_s},   {506, 66, u"MULTIZONE_STATEMULTIZONE"_s},
    };
    const PlistArray before = engine->registrySnapshot();
    for (const Case &c : cases) {
        StderrCapture log;
        receive(c.type, QByteArray(c.minimum - 1, '\x01'));
        // Comparing the whole list also shows that a refusal logs one line and no more. A service
        // payload of 4 bytes, for example, gives "less than 5".
        EXPECT_EQ(log.lines(), QStringList{u"payload of %1 has length less than %2"_s.arg(c.name).arg(c.minimum)});
    }
    EXPECT_EQ(engine->registrySnapshot(), before);
    EXPECT_TRUE(delegate.calls().isEmpty());

    StderrCapture log;
    engine->udpSocketDidReceiveDataFromAddress(QByteArray(20, '\x24'), lampAddress, 56700);
    receive(771, "hello\nworld", "ABCDEFGH");
    receive(LifxMessage::Acknowledgement, {});
    // The payload is long enough, so it gets past the length check and fails on the unknown target
    // instead.
    receive(LifxMessage::LightState, lightStatePayload(1, 2, 3, 4, 5), QByteArray(8, '\x7f'));
    const QStringList lines = log.lines();
    // Five datagrams would be too many to expect here: four are sent, the unknown type logs two
    // lines, the short one and the unknown lamp one each, and the acknowledgement none.
    ASSERT_EQ(lines.size(), 4) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].contains(u"shorter than the 36-byte header"_s));
    EXPECT_EQ(lines[1], u"messageType 771 received and not understood"_s);
    EXPECT_TRUE(lines[2].startsWith(u"message is "_s));
    EXPECT_TRUE(lines[2].contains(u"hello\\nworld"_s)); // network text never breaks the log line
    EXPECT_EQ(lines[3], u"don't have responding lamp id 7f7f7f7f7f7f7f7f"_s);
}

// Every lamp has a socket of its own: forged discovery replies from made-up addresses
// stop at the lamp limit, far below the descriptor limit, with one log line. Known
// addresses stop at theirs, and a burst of them writes the settings once.
TEST_F(EngineReceive, LampsAndKnownAddressesAreBoundedAndSavedInOneWrite)
{
    StderrCapture log;
    int writes = 0;
    // The counter follows knownIPs alone, so writes of other settings do not disturb it.
    QObject::connect(&defaults, &UserDefaults::valueChanged, &defaults, [&](const QString &key) {
        writes += key == u"knownIPs"_s ? 1 : 0;
    });
    QStringList addresses;
    // Five addresses more than registryCap are made, enough to pass both limits. Dividing by 250
    // keeps each part of the address in range: i = 250 gives 127.1.1.0.
    for (int i = 0; i < EngineRoom::registryCap + 5; ++i)
        addresses.append(u"127.1.%1.%2"_s.arg(i / 250).arg(i % 250));
    for (const QString &address : std::as_const(addresses)) {
        QByteArray forged = mac;
        // Bytes 2 to 5 of the target are overwritten with a hash of the address, so that the
        // replies look like different lamps and not one lamp that moves.
        qToLittleEndian<quint32>(static_cast<quint32>(qHash(address)), forged.data() + 2);
        receive(LifxMessage::DeviceStateService, servicePayload(1, 56700), forged, QHostAddress(address));
        engine->addIPsToKnownIPs({address});
    }
    // Two limits apply. Lamp records stop at lampCap(), which may not exceed 256, and known
    // addresses stop at registryCap.
    EXPECT_EQ(engine->respondingLamps()->size(), engine->lampCap());
    EXPECT_LE(engine->lampCap(), 256);
    EXPECT_EQ(log.lines().filter(u"the lamp registry is full"_s).size(), 1);
    EXPECT_EQ(engine->knownIPs()->size(), EngineRoom::registryCap);
    // The loop above never returns to the event loop, so a write put off until later cannot have
    // happened yet. qWaitFor below runs the event loop and lets it happen.
    EXPECT_EQ(writes, 0); // nothing written on the receive path
    EXPECT_TRUE(QTest::qWaitFor([&] { return writes > 0; }, 5000));
    QTest::qWait(100); // no second write follows
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(defaults.value(u"knownIPs"_s).toArray().size(), EngineRoom::registryCap);
}

TEST_F(EngineReceive, SceneIdentifierIsTheLocalTimeInFourteenDigits)
{
    // The clock may move to the next second during the call. Taking the time on both sides allows
    // for that, as the identifier has to match one of the two.
    const QString before = QDateTime::currentDateTime().toString(u"yyyyMMddHHmmss"_s);
    const QString id = engine->saveCurrentLightStatesAsSceneWithName({}, u"ignored"_s);
    const QString after = QDateTime::currentDateTime().toString(u"yyyyMMddHHmmss"_s);
    EXPECT_EQ(id.size(), 14);
    EXPECT_TRUE(id == before || id == after) << id.toStdString();
}

// Random and mangled datagrams through the whole receive path: nothing may crash or read
// out of bounds (the sanitizers watch), and the registry stays consistent.
TEST_F(EngineReceive, RandomDatagramsNeverBreakTheReceivePath)
{
    discoverLamp();
    // The fixed seed gives the same datagrams in every run, so a failure can be repeated.
    QRandomGenerator random(20261218);
    // The number of entries must match the bounded(16) below. The list mixes types the engine
    // handles with others, including the extremes 0 and 65535.
    const quint16 types[] = {2, 3, 24, 25, 28, 31, 33, 45, 50, 53, 101, 107, 503, 506, 0, 65535};
    const QByteArray valid[] = {
        replyDatagram(LifxMessage::LightState, mac, lightStatePayload(1, 2, 3, 4, 5, "x")),
        replyDatagram(LifxMessage::MultizoneStateMultizone, mac, multiZonePayload(3, {1, 2, 3, 4, 5, 6, 7, 8})),
        replyDatagram(LifxMessage::DeviceStateService, mac, servicePayload(1, 56700)),
    };
    for (int round = 0; round < 20000; ++round) {
        QByteArray datagram;
        // Even rounds damage a well-formed datagram, overwriting 1 to 5 bytes and then cutting it
        // anywhere from nothing to its full length. These get deeper into the parsing than the
        // random bytes of the odd rounds.
        if (round % 2 == 0) {
            datagram = valid[random.bounded(3)];
            const int flips = random.bounded(1, 6);
            for (int f = 0; f < flips; ++f)
                datagram[random.bounded(static_cast<int>(datagram.size()))] = static_cast<char>(random.bounded(256));
            // bounded() leaves out its upper end, so the + 1 is what lets a datagram stay uncut.
            datagram.truncate(random.bounded(static_cast<int>(datagram.size()) + 1));
        } else {
            datagram.resize(random.bounded(0, 120));
            for (char &byte : datagram)
                byte = static_cast<char>(random.bounded(256));
            // The type is at byte 32 and the target at byte 8 of the 36-byte header, so both are
            // written only if the header fits. About half of these datagrams then name the known
            // lamp.
            if (datagram.size() >= 36) {
                qToLittleEndian<quint16>(types[random.bounded(16)], datagram.data() + 32);
                if (random.bounded(2))
                    datagram.replace(8, 8, mac);
            }
        }
        const QHostAddress from(u"127.0.0.%1"_s.arg(random.bounded(1, 20)));
        engine->udpSocketDidReceiveDataFromAddress(datagram, from, 56700);
    }
    const auto lamps = engine->respondingLamps();
    // The lamp discovered at the start guarantees that the list is present. Damaged service
    // replies may add records, but not beyond the limit, and each record must have an address.
    ASSERT_TRUE(lamps);
    EXPECT_LE(lamps->size(), engine->lampCap());
    for (const PlistValue &lamp : lamps->values())
        EXPECT_TRUE(lamp.toDict().contains(u"address"_s));
}

} // namespace
