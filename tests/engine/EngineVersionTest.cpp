// Version replies: the lamp record's vendor, product, version and capabilities, and the
// zone request for multizone products.
#include "engine/EngineRoom.h"
#include "engine/LampCapabilities.h"
#include "engine/LifxMessage.h"
#include "foundation/UserDefaults.h"
#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

// Six address bytes and two zero bytes fill the eight-byte target; lampID is the same eight bytes
// as hex digits.
const QByteArray mac = QByteArray::fromHex("d073d5000051" "0000");
const QString lampID = u"d073d50000510000"_s;
const QString lampAddress = u"127.0.0.51"_s;

// The repeated pid 1, the nameless pid 4 and the second vendor are there on purpose: the expected
// values in the tests depend on which entry answers.
const QByteArray catalogue = R"([
  {"vid": 1, "products": [
    {"pid": 1, "name": "Colour Lamp", "features": {"color": true, "multizone": false}},
    {"pid": 2, "name": "Strip", "features": {"color": true, "multizone": true}},
    {"pid": 3, "name": "White Lamp", "features": {"color": false}},
    {"pid": 1, "name": "Second Listing", "features": {"color": false, "multizone": true}},
    {"pid": 4, "features": {"color": true}}
  ]},
  {"vid": 2, "products": [{"pid": 500, "name": "Other Vendor Lamp", "features": {"color": true}}]}
])";

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray versionPayload(quint32 vendor, quint32 product, quint32 version)
{
    return le32(vendor) + le32(product) + le32(version);
}

class EngineVersion : public ::testing::Test
{
protected:
    EngineVersion() : defaults(dir.filePath(u"defaults.plist"_s)) {}

    // Truncates, so a test can replace the catalogue while the engine is alive and see whether the
    // next reply picks it up.
    void writeCatalogue(const QByteArray &contents)
    {
        QFile file(cataloguePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(contents), contents.size());
    }
    QString cataloguePath() const { return dir.filePath(u"products.json"_s); }

    // An engine whose queue waits until the test starts it, with one lamp found.
    void makeEngine()
    {
        EngineRoom::Options options;
        options.startQueue = false;
        options.broadcastAddress = u"127.0.0.255"_s;
        options.productCataloguePath = cataloguePath();
        engine = std::make_unique<EngineRoom>(defaults, options);
        // The payload is one byte followed by the port as four little-endian bytes. This reply
        // makes the lamp known; without it, version replies would find no record to fill.
        receive(LifxMessage::DeviceStateService, QByteArray(1, '\1') + le32(56700));
        ASSERT_TRUE(engine->getRespondingLampWithID(lampID));
    }

    // Hands the datagram straight to the engine without a socket, so a test can check the record
    // as soon as the call returns.
    void receive(quint16 type, const QByteArray &payload, const QByteArray &target = mac)
    {
        engine->udpSocketDidReceiveDataFromAddress(replyDatagram(type, target, payload), QHostAddress(lampAddress),
                                                   56700);
    }

    // Dereferences the lookup unchecked, so call it only after makeEngine has found the lamp. The
    // result is a copy and does not follow later replies.
    PlistDict lamp() const { return *engine->getRespondingLampWithID(lampID); }

    // The zone requests that reach the lamp once the queue runs, as their end indices.
    QList<int> zoneRequestEnds(PortListener &listener, qsizetype expected)
    {
        // The listener is never emptied, so expected counts all datagrams since it was made, other
        // types included, and the returned list repeats the ends of earlier calls. Stopping the
        // queue again keeps later requests waiting until the next call.
        engine->startQueingSystem();
        EXPECT_TRUE(QTest::qWaitFor([&] { return listener.received().size() >= expected; }, 3000));
        engine->stopQueingSystem();
        QList<int> ends;
        for (const auto &datagram : listener.received())
            if (qFromLittleEndian<quint16>(datagram.data.constData() + 32) == LifxMessage::MultizoneGetColorZones)
                ends.append(static_cast<quint8>(datagram.data.at(37)));
        return ends;
    }

    // The order matters: defaults takes its path from dir, so dir must be built first, and engine
    // comes last so that it is destroyed before the other two.
    QTemporaryDir dir;
    UserDefaults defaults;
    std::unique_ptr<EngineRoom> engine;
};

TEST_F(EngineVersion, RecordsVendorProductVersionAndCapabilities)
{
    writeCatalogue(catalogue);
    makeEngine();
    // Before any version reply the key is absent, and reading the capabilities falls back to those
    // of a colour lamp.
    EXPECT_FALSE(lamp().contains(lampCapabilitiesKey));
    EXPECT_EQ(lampCapabilitiesOfRecord(lamp()), colourLampCapabilities);

    struct Case {
        quint32 vendor, product, version;
        QString vendorText;
        std::optional<QString> productText; // nothing: the record keeps what it had
        int capabilities;
    };
    // In these rows a product with colour gives 7, while one without colour or not found gives 2.
    // The multizone strip also gives 7, so the number alone does not tell the two apart; the
    // queued zone request does.
    const Case cases[] = {
        {1, 1, 3, u"LIFX"_s, u"Colour Lamp"_s, 7},         // the first listing of pid 1 answers
        {1, 3, 65538, u"LIFX"_s, u"White Lamp"_s, 2},
        {1, 4, 0xffffffffu, u"LIFX"_s, std::nullopt, 7},   // no "name"; version read signed
        {2, 500, 1, u"Unknown"_s, u"Unknown"_s, 2},        // only the first vendor entry counts
        {7, 99, 1, u"Unknown"_s, u"Unknown"_s, 2},
    };
    // The rows share one lamp record and depend on their order: pid 4 has no name, so after it the
    // product is still "White Lamp" from the row before.
    QString lastProduct;
    for (const Case &c : cases) {
        receive(LifxMessage::DeviceStateVersion, versionPayload(c.vendor, c.product, c.version));
        const PlistDict record = lamp();
        if (c.productText)
            lastProduct = *c.productText;
        EXPECT_EQ(record.string(u"vendor"_s), c.vendorText) << c.product;
        EXPECT_EQ(record.string(u"product"_s), lastProduct) << c.product;
        // The cast mirrors the signed reading: 0xffffffff is expected as "-1", while 65538 stays
        // "65538".
        EXPECT_EQ(record.string(u"version"_s), QString::number(static_cast<qint32>(c.version))) << c.product;
        EXPECT_EQ(record.integer(lampCapabilitiesKey), c.capabilities) << c.product;
    }
    EXPECT_EQ(engine->sendQueue().size(), 1); // only the new lamp's LIGHT_GET: no zone request

    // The capture starts only here, so the log holds just what the unknown lamp causes: a message,
    // and no new entry in the queue.
    StderrCapture log;
    const QByteArray stranger = QByteArray::fromHex("d073d5000099" "0000");
    receive(LifxMessage::DeviceStateVersion, versionPayload(1, 2, 1), stranger);
    EXPECT_TRUE(log.lines().contains(u"don't have responding lamp id d073d50000990000"_s));
    EXPECT_EQ(engine->sendQueue().size(), 1);
}

TEST_F(EngineVersion, MultizoneProductsAskForTheirZonesOnEveryReply)
{
    // Bound before the queue first runs, since a datagram sent to an unbound port would be lost.
    PortListener listener(lampAddress);
    ASSERT_TRUE(listener.isBound());
    writeCatalogue(catalogue);
    makeEngine();
    receive(LifxMessage::DeviceStateVersion, versionPayload(1, 2, 1));
    EXPECT_EQ(lamp().integer(lampCapabilitiesKey), 7);
    // Two datagrams are awaited: the LIGHT_GET queued when the lamp was found, and the zone
    // request.
    EXPECT_EQ(zoneRequestEnds(listener, 2), QList<int>{0}); // no "zonecount" yet: zones 0 to 0

    // The first zone report gives the count; later replies ask for every zone.
    receive(LifxMessage::MultizoneStateZone, QByteArray("\x10\x00", 2) + QByteArray(8, '\0'));
    // The report's first byte, 0x10, becomes the count 16, so the following requests end at 16 - 1
    // = 15.
    ASSERT_EQ(lamp().integer(u"zonecount"_s), 16);
    receive(LifxMessage::DeviceStateVersion, versionPayload(1, 2, 1));
    EXPECT_EQ(zoneRequestEnds(listener, 3), (QList<int>{0, 15}));
    receive(LifxMessage::DeviceStateVersion, versionPayload(1, 2, 1));
    EXPECT_EQ(zoneRequestEnds(listener, 4), (QList<int>{0, 15, 15}));
}

TEST_F(EngineVersion, AMissingCatalogueIsReadAgainOnTheNextReply)
{
    makeEngine(); // no file yet
    // The vendor is still named without a catalogue, so its name cannot come from that file;
    // product and capabilities fall back to "Unknown" and 2.
    receive(LifxMessage::DeviceStateVersion, versionPayload(1, 2, 1));
    EXPECT_EQ(lamp().string(u"product"_s), u"Unknown"_s);
    EXPECT_EQ(lamp().string(u"vendor"_s), u"LIFX"_s);
    EXPECT_EQ(lamp().integer(lampCapabilitiesKey), 2);
    EXPECT_EQ(engine->sendQueue().size(), 1);

    writeCatalogue("[]"); // readable, but not a non-empty list
    receive(LifxMessage::DeviceStateVersion, versionPayload(1, 2, 1));
    EXPECT_EQ(lamp().integer(lampCapabilitiesKey), 2);

    writeCatalogue(catalogue);
    receive(LifxMessage::DeviceStateVersion, versionPayload(1, 2, 1));
    EXPECT_EQ(lamp().string(u"product"_s), u"Strip"_s);
    EXPECT_EQ(lamp().integer(lampCapabilitiesKey), 7);
    EXPECT_EQ(engine->sendQueue().size(), 2); // now the zone request too
}

} // namespace
