// The engine on real sockets, against listeners on 127.0.0.x at the lamps' port.
#include "engine/EngineRoom.h"
#include "engine/LifxFrame.h"
#include "engine/LifxMessage.h"
#include "engine/LifxUnits.h"
#include "engine/SendQueue.h"
#include "foundation/UserDefaults.h"
#include "platform/UdpSocket.h"
#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <chrono>
#include <thread>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString hubAddress = u"127.0.0.255"_s;

QByteArray commandDatagram(int n)
{
    return LifxFrame::setPower(QByteArray(8, static_cast<char>(n)), true, static_cast<quint32>(n));
}

TEST(SendQueue, SendsOnePerTenthOfASecond)
{
    PortListener lamp(u"127.0.0.41"_s);
    ASSERT_TRUE(lamp.isBound());
    auto socket = UdpSocket::create();
    SendQueue queue;
    for (int n = 1; n <= 4; ++n)
        queue.enqueue({socket, u"127.0.0.41"_s, commandDatagram(n)}, SendQueue::Kind::Command);
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    queue.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lamp.received().size() == 4; }, 3000));
    queue.stop();
    const auto received = lamp.received();
    EXPECT_LT(received.first().arrivalMs - start, 150);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(received[i].data, commandDatagram(i + 1)) << i;
        if (i > 0) {
            EXPECT_GE(received[i].arrivalMs - received[i - 1].arrivalMs, 90) << i;
        }
    }
}

// A request of `type` to lamp n (127.0.0.4n); its bytes tell which it was.
QueuedDatagram poll(quint16 type, int n, const std::shared_ptr<UdpSocket> &socket = nullptr)
{
    QByteArray datagram = LifxFrame::getState(QByteArray(8, static_cast<char>(n)));
    qToLittleEndian<quint16>(type, datagram.data() + 32);
    return {socket, u"127.0.0.4%1"_s.arg(n), datagram};
}

// What the queue hands out, up to `count` entries or until it is empty, as "type@n" for
// polls and "command n".
QStringList drain(SendQueue &queue, int count = -1)
{
    QStringList taken;
    while (count-- != 0) {
        const auto entry = queue.takeNext();
        if (!entry)
            break;
        const quint16 type = LifxFrame::u16(entry->data, 32);
        const int n = static_cast<quint8>(entry->data.at(8));
        taken.append(type == LifxMessage::LightSetPower ? u"command %1"_s.arg(n) : u"%1@%2"_s.arg(type).arg(n));
    }
    return taken;
}

TEST(SendQueue, CommandsGoFirstAndStatePollsAheadOfSlowPollsWhichStillGetEveryFourthSlot)
{
    using Kind = SendQueue::Kind;
    constexpr quint16 light = LifxMessage::LightGet, group = LifxMessage::DeviceGetGroup;
    SendQueue queue; // not started: the test takes the entries itself
    for (int n = 1; n <= 3; ++n)
        queue.enqueue(poll(group, n), Kind::SlowPoll);
    for (int n = 1; n <= 5; ++n)
        queue.enqueue(poll(light, n), Kind::StatePoll);
    queue.enqueue({nullptr, u"127.0.0.41"_s, commandDatagram(7)}, Kind::Command);
    queue.enqueue(poll(light, 6), Kind::FirstRequest);
    queue.enqueue({nullptr, u"127.0.0.41"_s, commandDatagram(8)}, Kind::Command);
    EXPECT_EQ(queue.size(), 11);
    EXPECT_EQ(drain(queue), (QStringList{u"command 7"_s, u"101@6"_s, u"command 8"_s, u"101@1"_s, u"101@2"_s,
                                         u"101@3"_s, u"51@1"_s, u"101@4"_s, u"101@5"_s, u"51@2"_s, u"51@3"_s}));
    EXPECT_EQ(queue.size(), 0);
    EXPECT_EQ(queue.peakSize(), 11);

    // With a share of one state poll for each slow poll, they alternate.
    queue.setStatePollsPerSlowPoll(1);
    for (int n = 1; n <= 2; ++n)
        queue.enqueue(poll(group, n), Kind::SlowPoll);
    for (int n = 1; n <= 3; ++n)
        queue.enqueue(poll(light, n), Kind::StatePoll);
    EXPECT_EQ(drain(queue), (QStringList{u"101@1"_s, u"51@1"_s, u"101@2"_s, u"51@2"_s, u"101@3"_s}));
}

TEST(SendQueue, APollWaitsOnceForEachKindAndAddressWhileCommandsAlwaysQueue)
{
    using Kind = SendQueue::Kind;
    constexpr quint16 light = LifxMessage::LightGet, group = LifxMessage::DeviceGetGroup,
                      service = LifxMessage::DeviceGetService;
    SendQueue queue; // not started: the test takes the entries itself
    const auto older = UdpSocket::create();
    const auto newer = UdpSocket::create();
    EXPECT_TRUE(queue.enqueue(poll(light, 1, older), Kind::StatePoll));
    EXPECT_TRUE(queue.enqueue(poll(group, 1), Kind::SlowPoll));
    EXPECT_TRUE(queue.enqueue(poll(service, 2), Kind::SlowPoll));
    EXPECT_TRUE(queue.enqueue(poll(light, 2), Kind::StatePoll));
    EXPECT_TRUE(queue.enqueue(poll(light, 3), Kind::StatePoll));
    // Again while they wait: merged, in their places. The light poll keeps the socket it
    // was queued with; the service request, now a state poll, moves to the state lane,
    // keeping its turn.
    EXPECT_FALSE(queue.enqueue(poll(light, 1, newer), Kind::StatePoll));
    EXPECT_FALSE(queue.enqueue(poll(group, 1), Kind::SlowPoll));
    EXPECT_FALSE(queue.enqueue(poll(service, 2), Kind::StatePoll));
    EXPECT_FALSE(queue.enqueue(poll(service, 2), Kind::SlowPoll)); // and stays there
    // A first request goes ahead in place of the waiting poll of its kind.
    EXPECT_TRUE(queue.enqueue(poll(light, 2), Kind::FirstRequest));
    const QueuedDatagram set{nullptr, u"127.0.0.41"_s, commandDatagram(1)};
    EXPECT_TRUE(queue.enqueue(set, Kind::Command));
    EXPECT_TRUE(queue.enqueue(set, Kind::Command));
    EXPECT_EQ(queue.size(), 7);
    EXPECT_EQ(queue.peakSize(), 7);

    EXPECT_EQ(drain(queue, 3), (QStringList{u"101@2"_s, u"command 1"_s, u"command 1"_s}));
    const auto merged = queue.takeNext();
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->address, u"127.0.0.41"_s);
    EXPECT_EQ(merged->socket, older);
    EXPECT_EQ(drain(queue), (QStringList{u"2@2"_s, u"101@3"_s, u"51@1"_s}));
    // Once taken, the same poll queues again, behind one that has not gone out since.
    EXPECT_TRUE(queue.enqueue(poll(light, 1), Kind::StatePoll));
    EXPECT_TRUE(queue.enqueue(poll(light, 4), Kind::StatePoll));
    EXPECT_TRUE(queue.enqueue(poll(light, 3), Kind::StatePoll));
    EXPECT_EQ(drain(queue), (QStringList{u"101@4"_s, u"101@1"_s, u"101@3"_s}));
}

TEST(SendQueue, AnEntryWithoutASocketIsDroppedUnsent)
{
    PortListener lamp(u"127.0.0.41"_s);
    ASSERT_TRUE(lamp.isBound());
    SendQueue queue;
    queue.enqueue({nullptr, u"127.0.0.41"_s, commandDatagram(1)}, SendQueue::Kind::Command);
    queue.enqueue({UdpSocket::create(), u"127.0.0.41"_s, commandDatagram(2)}, SendQueue::Kind::Command);
    queue.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lamp.received().size() == 1; }, 2000));
    queue.stop();
    EXPECT_EQ(lamp.received().first().data, commandDatagram(2));
    EXPECT_EQ(queue.size(), 0);
}

// A socket that the queue alone still holds is let go of on the thread that made the
// queue, never on the thread that was done with it: the sending thread once the datagram
// is sent, or a thread whose poll was merged into one already waiting.
TEST(SendQueue, ASocketIsLetGoOfOnlyOnTheThreadThatMadeTheQueue)
{
    constexpr quint16 light = LifxMessage::LightGet;
    struct Case {
        const char *name;
        bool sent;             // else merged
        bool queueGoesAtOnce;  // before the making thread's next turn
    };
    for (const Case &c : {Case{"sent", true, false}, Case{"merged", false, false},
                          Case{"merged, the queue going at once", false, true}}) {
        SCOPED_TRACE(c.name);
        auto queue = std::make_unique<SendQueue>(1ms);
        std::shared_ptr<UdpSocket> socket = UdpSocket::create();
        ASSERT_TRUE(socket);
        const std::weak_ptr<UdpSocket> watched = socket;
        if (c.sent) {
            queue->enqueue({std::move(socket), u"127.0.0.41"_s, commandDatagram(1)}, SendQueue::Kind::Command);
            queue->start();
            // Without turning the event loop, which would let go of it.
            const auto deadline = std::chrono::steady_clock::now() + 2s;
            while (queue->size() > 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(1ms);
            queue->stop(); // the sending thread is done with the entry
            ASSERT_EQ(queue->size(), 0);
        } else {
            queue->enqueue(poll(light, 1), SendQueue::Kind::StatePoll);
            std::thread([&queue, held = std::move(socket)]() mutable {
                QueuedDatagram again = poll(light, 1);
                again.socket = std::move(held);
                EXPECT_FALSE(queue->enqueue(std::move(again), SendQueue::Kind::StatePoll));
            }).join();
        }
        EXPECT_FALSE(watched.expired()) << "let go of on the other thread";
        if (c.queueGoesAtOnce) {
            queue.reset();
            EXPECT_TRUE(watched.expired());
            QCoreApplication::processEvents(); // nothing is left to run for the queue
            continue;
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return watched.expired(); }, 2000));
    }
}

// Where the heartbeat's address-directed requests go, for each combination of
// "noBroadcastSupport" and "manualIPAddresses".
struct RoutingCase {
    const char *name;
    bool noBroadcast;
    QString manual;
    QSet<QString> serviceTo;
    QSet<QString> requestsTo; // tag labels and versions
};

// Writes a prepared ARP table for the scan to read with /bin/cat; empty on failure.
QString writeArpTable(const QTemporaryDir &dir, const char *contents)
{
    const QString path = dir.filePath(u"arp.txt"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) < 0)
        return {};
    return path;
}

// Engine options that broadcast to the hub and read the ARP table from `path`.
EngineRoom::Options readingArpTable(const QString &path)
{
    EngineRoom::Options options;
    options.broadcastAddress = hubAddress;
    options.arpProgram = u"/bin/cat"_s;
    options.arpArguments = {path};
    return options;
}

class EngineRouting : public ::testing::TestWithParam<RoutingCase>
{
};

TEST_P(EngineRouting, HeartbeatRequestsGoWhereTheSettingsSay)
{
    const RoutingCase &c = GetParam();
    QTemporaryDir dir;
    // The ARP scan reads a prepared table: one lamp in the macOS form, one in the Linux
    // form, and a router.
    const QString arpTable = writeArpTable(dir, "lifx-a.lan (127.0.0.43) at d0:73:d5:1:2:3 on en0 ifscope [ethernet]\n"
                                                "lifx-b (127.0.0.44) at d0:73:d5:00:00:04 [ether] on eth0\n"
                                                "router (127.0.0.45) at 0:1:2:3:4:5 [ether] on eth0\n");
    ASSERT_FALSE(arpTable.isEmpty());
    UserDefaults defaults(dir.filePath(u"defaults.plist"_s));
    defaults.setValue(u"noBroadcastSupport"_s, c.noBroadcast);
    defaults.setValue(u"manualIPAddresses"_s, c.manual);
    defaults.setValue(u"heartbeatSpeed"_s, 10.0);
    if (c.noBroadcast && !c.manual.isEmpty())
        defaults.setValue(u"knownIPs"_s, PlistArray()); // the ARP scan does not run; known below

    std::map<QString, std::unique_ptr<PortListener>> listeners;
    for (const QString &address : {u"127.0.0.41"_s, u"127.0.0.42"_s, u"127.0.0.43"_s, u"127.0.0.44"_s,
                                   u"127.0.0.45"_s, hubAddress}) {
        listeners[address] = std::make_unique<PortListener>(address);
        ASSERT_TRUE(listeners[address]->isBound()) << address.toStdString();
    }

    RecordingDelegate delegate;
    EngineRoom engine(defaults, readingArpTable(arpTable));
    engine.setDelegate(&delegate);
    if (c.noBroadcast && !c.manual.isEmpty())
        engine.addIPsToKnownIPs({u"127.0.0.43"_s});
    if (c.noBroadcast && c.manual.isEmpty()) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return engine.knownIPs().has_value(); }, 5000));
    }

    engine.startHeartbeat();
    const auto expectedTypes = [&](const QString &address) {
        QSet<quint16> types;
        if (c.serviceTo.contains(address))
            types.insert(LifxMessage::DeviceGetService);
        if (c.requestsTo.contains(address))
            types += {LifxMessage::DeviceGetTagLabels, LifxMessage::DeviceGetVersion};
        return types;
    };
    const auto typesAt = [&](const QString &address) {
        const QList<quint16> list = listeners[address]->typesReceived();
        return QSet<quint16>(list.begin(), list.end());
    };
    const bool complete = QTest::qWaitFor(
        [&] {
            for (const auto &[address, listener] : listeners)
                if (typesAt(address) != expectedTypes(address))
                    return false;
            return true;
        },
        5000);
    QTest::qWait(300); // one more pass: nothing may go anywhere else
    engine.stopHeartbeat();
    EXPECT_TRUE(complete);

    QSet<quint16> senderPorts;
    for (const auto &[address, listener] : listeners) {
        EXPECT_EQ(typesAt(address), expectedTypes(address)) << address.toStdString();
        for (const auto &datagram : listener->received())
            senderPorts.insert(datagram.senderPort);
    }
    EXPECT_EQ(senderPorts.size(), 1) << "every address-directed request leaves from the broadcast socket";
    EXPECT_TRUE(delegate.offMainCalls().contains(u"engineIsSsearching:YES"_s));
    if (c.noBroadcast && c.manual.isEmpty()) {
        EXPECT_EQ(engine.knownIPs(), (QSet<QString>{u"127.0.0.43"_s, u"127.0.0.44"_s}));
        // The scan starts with the engine, before any delegate is set, so its own calls
        // may go to nobody here; EngineArpScan checks them with the delegate in place.
    }
}

const QString manualPair = u"127.0.0.41, 127.0.0.42"_s;

INSTANTIATE_TEST_SUITE_P(
    Table, EngineRouting,
    ::testing::Values(RoutingCase{"broadcast", false, QString(), {hubAddress}, {hubAddress}},
                      RoutingCase{"broadcastWithManual", false, manualPair, {u"127.0.0.41"_s, u"127.0.0.42"_s},
                                  {u"127.0.0.41"_s, u"127.0.0.42"_s}},
                      RoutingCase{"noBroadcastWithManual", true, manualPair, {u"127.0.0.41"_s, u"127.0.0.42"_s},
                                  {u"127.0.0.43"_s}},
                      RoutingCase{"noBroadcastFromArp", true, QString(), {u"127.0.0.43"_s, u"127.0.0.44"_s},
                                  {u"127.0.0.43"_s, u"127.0.0.44"_s}}),
    [](const auto &test) { return std::string(test.param.name); });

TEST(EngineArpScan, AFailingCommandIsLoggedWithItsStatusAndLeavesNoAddresses)
{
    const struct {
        QString program;
        QString line;
    } cases[] = {
        {u"/bin/false"_s, u"arp error - exit code: 1"_s},
        {u"/nonexistent/arp"_s, u"arp error - exit code: -1"_s},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        UserDefaults defaults(dir.filePath(u"defaults.plist"_s));
        defaults.setValue(u"noBroadcastSupport"_s, true);
        StderrCapture log;
        EngineRoom::Options options;
        options.arpProgram = c.program;
        options.arpArguments = {};
        EngineRoom engine(defaults, options);
        EXPECT_TRUE(QTest::qWaitFor([&] { return engine.knownIPs().has_value(); }, 5000)) << c.program.toStdString();
        EXPECT_TRUE(log.lines().contains(c.line)) << log.lines().join(u'|').toStdString();
        EXPECT_TRUE(engine.knownIPs()->isEmpty());
    }
}

// Whether a child of this process runs the program called `name`.
bool childRuns(const QByteArray &name)
{
    const QByteArray self = QByteArray::number(::getpid());
    for (const QString &pid : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(u"/proc/%1/stat"_s.arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state parent ...", the name in parentheses that may hold spaces.
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        if (line.mid(open + 1, close - open - 1) == name && line.mid(close + 2).split(' ').value(1) == self)
            return true;
    }
    return false;
}

// Quitting does not wait for a slow ARP command: the engine kills it when it stops.
TEST(EngineArpScan, StoppingTheEngineKillsARunningCommand)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(u"defaults.plist"_s));
    defaults.setValue(u"noBroadcastSupport"_s, true);
    EngineRoom::Options options;
    options.arpProgram = u"/bin/sleep"_s;
    options.arpArguments = {u"30"_s};
    QElapsedTimer stopping;
    {
        EngineRoom engine(defaults, options);
        ASSERT_TRUE(QTest::qWaitFor([] { return childRuns("sleep"); }, 5000)) << "the command never ran";
        stopping.start();
    }
    EXPECT_LT(stopping.elapsed(), 10000);
}

TEST(EngineArpScan, TellsTheDelegateFromItsOwnThreadAndLearnsOnlyLifxLines)
{
    QTemporaryDir dir;
    const QString arpTable = writeArpTable(dir, "lifx-a.lan (127.0.0.43) at d0:73:d5:1:2:3 on en0 ifscope [ethernet]\n"
                                                "router (127.0.0.45) at 0:1:2:3:4:5 [ether] on eth0\n");
    ASSERT_FALSE(arpTable.isEmpty());
    UserDefaults defaults(dir.filePath(u"defaults.plist"_s));
    RecordingDelegate delegate;
    EngineRoom engine(defaults, readingArpTable(arpTable));
    engine.setDelegate(&delegate);
    engine.findLIFXDevices();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.knownIPs().has_value(); }, 5000));
    EXPECT_EQ(engine.knownIPs(), (QSet<QString>{u"127.0.0.43"_s}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return delegate.offMainCalls().contains(u"engineIsSsearching:NO"_s); }, 5000));
    EXPECT_EQ(delegate.offMainCalls().count(u"engineIsSsearching:YES"_s), 1);
}

class EngineOnSockets : public ::testing::Test
{
protected:
    EngineOnSockets() : defaults(dir.filePath(u"defaults.plist"_s))
    {
        EngineRoom::Options options;
        options.broadcastAddress = hubAddress;
        engine = std::make_unique<EngineRoom>(defaults, options);
        engine->setDelegate(&delegate);
    }

    // Makes the lamp at `listener`'s address known, as its service reply would.
    PlistDict discover(const QString &address, const QByteArray &mac)
    {
        QByteArray payload(5, '\0');
        payload[0] = 1;
        qToLittleEndian<quint32>(56700, payload.data() + 1);
        engine->udpSocketDidReceiveDataFromAddress(replyDatagram(LifxMessage::DeviceStateService, mac, payload),
                                                   QHostAddress(address), 56700);
        return *engine->getRespondingLampWithID(LifxFrame::idFromMac(mac));
    }

    QTemporaryDir dir;
    UserDefaults defaults;
    RecordingDelegate delegate;
    std::unique_ptr<EngineRoom> engine;
};

TEST_F(EngineOnSockets, ALampsSocketIsRemadeAfterInvalidationAndStaysClosedAfterCloseUp)
{
    PortListener lamp(u"127.0.0.46"_s);
    ASSERT_TRUE(lamp.isBound());
    const QByteArray mac = QByteArray::fromHex("d073d50000460000");
    const PlistDict record = discover(u"127.0.0.46"_s, mac);

    ASSERT_TRUE(QTest::qWaitFor([&] { return lamp.received().size() == 1; }, 2000)); // queued LIGHT_GET
    EXPECT_EQ(lamp.typesReceived(), QList<quint16>{LifxMessage::LightGet});
    engine->sendPowerToLamp(true, record); // at once, from the same socket
    ASSERT_TRUE(QTest::qWaitFor([&] { return lamp.received().size() == 2; }, 2000));
    const quint16 firstPort = lamp.received()[0].senderPort;
    EXPECT_EQ(lamp.received()[1].senderPort, firstPort);
    EXPECT_EQ(lamp.received()[1].data, LifxFrame::setPower(mac, true, 100));

    engine->invalidateSockets();
    engine->sendPowerToLamp(false, record);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lamp.received().size() == 3; }, 2000));
    EXPECT_NE(lamp.received()[2].senderPort, firstPort);

    engine->closeUp();
    engine->sendPowerToLamp(true, record);
    ASSERT_TRUE(lamp.settle());
    EXPECT_EQ(lamp.received().size(), 3);
}

TEST_F(EngineOnSockets, LampBuildersSendTheirFramesFromTheLampsSocket)
{
    PortListener listener(u"127.0.0.46"_s);
    ASSERT_TRUE(listener.isBound());
    defaults.setValue(u"defaultTransition"_s, 0.0);
    const QByteArray mac = QByteArray::fromHex("d073d50000460000");
    PlistDict lamp;
    lamp.insert(u"address"_s, u"127.0.0.46"_s);
    lamp.insert(u"MAC"_s, mac);
    lamp.insert(u"zonecount"_s, 16);
    lamp.insert(u"colour"_s, 300);
    lamp.insert(u"saturation"_s, 10);
    lamp.insert(u"warmth"_s, 5500);
    PlistArray tags;
    for (const int bit : {1, 4}) {
        PlistDict tag;
        tag.insert(u"tag"_s, bit);
        tags.append(tag);
    }
    lamp.insert(u"tags"_s, tags);
    PlistDict group;
    const QByteArray guid = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    group.insert(u"groupguid"_s, guid);
    group.insert(u"label"_s, u"Upstairs"_s);
    group.insert(u"updated_at"_s, 42);
    PlistDict settings;
    settings.insert(u"brightness"_s, 100);
    const QString longLabel(40, u'L');

    engine->sendSetLabelToLamp(u"Den"_s, lamp);
    engine->sendSetTagToLamp(5, lamp);
    engine->sendAddTagToLamp(2, lamp);
    engine->sendSubtractTagFromLamp(4, lamp);
    engine->sendSetTagLabelForTagToLamp(longLabel, 8, lamp);
    engine->sendColourToLamp(settings, lamp);
    engine->sendPowerToLamp(false, lamp);
    engine->sendGetColorZonesToLamp(lamp);
    engine->sendSetGroupToLamp(group, lamp);
    PlistDict nowhere = lamp.deepCopy();
    nowhere.remove(u"address"_s);
    engine->sendSetLabelToLamp(u"Lost"_s, nowhere);
    engine->sendGetStateToLamp(nowhere);

    const QList<QByteArray> expected = {
        LifxFrame::setLabel(mac, u"Den"_s),
        LifxFrame::setTags(mac, 5),
        LifxFrame::setTags(mac, 1 | 4 | 2),
        LifxFrame::setTags(mac, 1),
        LifxFrame::setTagLabels(mac, 8, QString(32, u'L')),
        // the lamp's recorded hue, whiteness and warmth with the new brightness; 0 s
        // transition raised to 100 ms
        LifxFrame::setColour(mac, LifxUnits::wireColourFromApp(300, 10, 100, 5500, 0)),
        LifxFrame::setPower(mac, false, 0),
        LifxFrame::getColorZones(mac, 16),
        LifxFrame::setGroup(mac, guid, u"Upstairs"_s, 42),
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.received().size() >= expected.size(); }, 3000));
    QTest::qWait(200); // the queue's pace: no stray datagram follows
    QList<QByteArray> received;
    QSet<quint16> ports;
    for (const auto &d : listener.received()) {
        received.append(d.data);
        ports.insert(d.senderPort);
    }
    // Sent at once in call order, then the queued ones (commands ahead of requests).
    EXPECT_EQ(received.mid(0, 7), expected.mid(0, 7));
    EXPECT_EQ(received.mid(7), (QList<QByteArray>{expected[8], expected[7]}));
    EXPECT_EQ(ports.size(), 1);
    EXPECT_EQ(LifxFrame::setColour(mac, LifxUnits::wireColourFromApp(300, 10, 100, 5500, 0)).mid(45, 4).toHex(),
              "64000000");
}

// Only what the lamp's own address sends to its socket counts, and only that makes the
// address known for later discovery: a forged service reply is not kept.
TEST_F(EngineOnSockets, ALampsSocketHearsOnlyItsLampAndItsAnswerMakesTheAddressKnown)
{
    PortListener lamp(u"127.0.0.46"_s);
    PortListener stranger(u"127.0.0.47"_s);
    ASSERT_TRUE(lamp.isBound() && stranger.isBound());
    const QByteArray mac = QByteArray::fromHex("d073d50000460000");
    const PlistDict record = discover(u"127.0.0.46"_s, mac);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lamp.received().size() == 1; }, 2000));
    const quint16 lampSocketPort = lamp.received()[0].senderPort;

    const auto stateFrom = [&](PortListener &from, quint16 hue) {
        QByteArray payload(52, '\0');
        qToLittleEndian<quint16>(hue, payload.data());
        qToLittleEndian<quint16>(65535, payload.data() + 10);
        from.socket()->send(replyDatagram(LifxMessage::LightState, mac, payload), u"127.0.0.1"_s, lampSocketPort);
    };
    stateFrom(stranger, 111);
    QTest::qWait(200); // the forged reply is read and dropped: no later marker on this socket tells it apart
    EXPECT_FALSE(record.contains(u"colour"_s));
    EXPECT_FALSE(engine->knownIPs());
    stateFrom(lamp, 222);
    ASSERT_TRUE(QTest::qWaitFor([&] { return record.contains(u"colour"_s); }, 2000));
    EXPECT_EQ(record.integer(u"colour"_s), 222);
    EXPECT_EQ(engine->knownIPs(), QSet<QString>{u"127.0.0.46"_s});
    ASSERT_TRUE(QTest::qWaitFor([&] { return defaults.isStored(u"knownIPs"_s); }, 5000));
    EXPECT_EQ(defaults.value(u"knownIPs"_s).toArray().size(), 1);
}

TEST_F(EngineOnSockets, HeartbeatPassLengthFollowsTheSpeedAndNonPositiveSpeedsAreClamped)
{
    PortListener hub(hubAddress);
    ASSERT_TRUE(hub.isBound());
    defaults.setValue(u"heartbeatSpeed"_s, 4.0); // a pass of 0.75 s
    engine->startHeartbeat();
    const auto services = [&] {
        QList<qint64> at;
        for (const auto &d : hub.received())
            if (LifxFrame::u16(d.data, 32) == LifxMessage::DeviceGetService)
                at.append(d.arrivalMs);
        return at;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return services().size() >= 3; }, 5000));
    engine->stopHeartbeat();
    const QList<qint64> at = services();
    for (int i = 1; i < at.size(); ++i) {
        EXPECT_GE(at[i] - at[i - 1], 650) << i;
        EXPECT_LE(at[i] - at[i - 1], 950) << i;
    }

    for (const double speed : {0.0, -2.0}) {
        defaults.setValue(u"heartbeatSpeed"_s, speed);
        engine->startHeartbeat();
        QTest::qWait(300); // into the heartbeat's long sleep
        QElapsedTimer clock;
        clock.start();
        engine->stopHeartbeat(); // the long sleep of a clamped speed is cut short
        EXPECT_LT(clock.elapsed(), 1000) << speed;
    }
    EXPECT_FALSE(engine->isHeartbeatRunning());
}

TEST_F(EngineOnSockets, QueueStaysBoundedWhilePollingOutrunsIt)
{
    // Fifty lamps at the fastest speed: every pass queues far more than the queue can
    // send, yet the queue holds each distinct request only once.
    for (int i = 0; i < 50; ++i) {
        QByteArray mac = QByteArray::fromHex("d073d5000000" "0000");
        mac[5] = static_cast<char>(i);
        discover(u"127.0.1.%1"_s.arg(i + 1), mac);
    }
    engine->stopQueingSystem();
    defaults.setValue(u"heartbeatSpeed"_s, 100.0);
    engine->startHeartbeat();
    QTest::qWait(1500); // about fifty passes
    engine->stopHeartbeat();
    // Distinct requests: service, tag labels, version, and state, group and location per lamp.
    EXPECT_LE(engine->sendQueue().size(), 3 + 3 * 50 + 50);
    EXPECT_GE(engine->sendQueue().size(), 3 + 3 * 50);
}

int openDescriptors()
{
    return static_cast<int>(QDir(u"/proc/self/fd"_s).entryList(QDir::NoDotAndDotDot | QDir::System).size());
}

// Forged lamps whose forged labels make the panel rebuild again and again, each rebuild
// making the engine's sockets anew, while the polls wait in the queue and go out one by
// one: the open descriptors stay within one socket per lamp the engine keeps.
TEST_F(EngineOnSockets, OpenSocketsStayWithinTheLampsUnderForgedRepliesAndRebuilds)
{
    constexpr int lamps = 16;
    EngineRoom::Options options;
    options.broadcastAddress = hubAddress;
    options.startQueue = false;
    options.lampCap = lamps;
    engine = std::make_unique<EngineRoom>(defaults, options);
    engine->startHeartbeat(); // makes the broadcast socket
    engine->stopHeartbeat();
    const int baseline = openDescriptors();

    SendQueue &queue = engine->sendQueue();
    for (int round = 0; round < 12; ++round) {
        for (int n = 0; n < lamps + 8; ++n) {
            QByteArray mac = QByteArray::fromHex("d073d5000000" "0000");
            mac[4] = static_cast<char>(n);
            const QHostAddress address(u"127.0.2.%1"_s.arg(n + 1));
            QByteArray service(5, '\0');
            service[0] = 1;
            qToLittleEndian<quint32>(56700, service.data() + 1);
            const QByteArray label = "forged " + QByteArray::number(round);
            for (const auto &[type, payload] :
                 {std::pair{LifxMessage::DeviceStateService, service},
                  std::pair{LifxMessage::DeviceStateLabel, label + QByteArray(32 - label.size(), '\0')}})
                engine->udpSocketDidReceiveDataFromAddress(replyDatagram(type, mac, payload), address, 56700);
        }
        engine->invalidateSockets(); // the rebuild
        switch (round % 4) {
        case 0:
            engine->broadcastGetService();
            break;
        case 1:
            engine->sendGetGroupToAllLamps();
            break;
        case 2:
            engine->sendGetLocationToAllLamps();
            break;
        default:
            engine->sendGetTagsToAllLamps();
            break;
        }
        for (int sent = 0; sent < 5; ++sent)
            static_cast<void>(queue.takeNext());
        QCoreApplication::sendPostedEvents();
    }
    ASSERT_EQ(engine->respondingLamps()->size(), lamps);
    EXPECT_GT(queue.size(), 2 * lamps);
    EXPECT_LE(openDescriptors(), baseline + lamps + 2);
}

} // namespace

namespace {

TEST_F(EngineOnSockets, TheLampsStateAndTheSearchForNewLampsGoAheadOfTheSlowPolls)
{
    engine->stopQueingSystem();
    defaults.setValue(u"manualIPAddresses"_s, u"127.0.0.47, 127.0.0.48"_s);
    discover(u"127.0.0.47"_s, QByteArray::fromHex("d073d50000470000"));
    SendQueue &queue = engine->sendQueue();
    while (queue.takeNext()) {
    }
    engine->sendGetGroupToAllLamps();
    engine->broadcastGetInfoToLamps();
    engine->broadcastGetService();
    QStringList taken;
    while (const auto entry = queue.takeNext())
        taken.append(u"%1 %2"_s.arg(LifxMessage::name(LifxFrame::u16(entry->data, 32)), entry->address));
    ASSERT_EQ(taken.size(), 6);
    // Where no lamp has answered yet, the search keeps up with the lamps' state; a lamp
    // already found is asked for its service again among the slow polls.
    EXPECT_EQ(taken.mid(0, 2), (QStringList{u"DEVICE_GETSERVICE 127.0.0.48"_s, u"LIGHT_GET 127.0.0.47"_s}));
    EXPECT_EQ(taken.at(2), u"DEVICE_GETGROUP 127.0.0.47"_s);
    EXPECT_EQ(QSet<QString>(taken.begin() + 3, taken.end()),
              (QSet<QString>{u"DEVICE_GETVERSION 127.0.0.47"_s, u"DEVICE_GETVERSION 127.0.0.48"_s,
                             u"DEVICE_GETSERVICE 127.0.0.47"_s}));
}

} // namespace
