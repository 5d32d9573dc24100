// The lampsim program as a developer runs it.
#include <gtest/gtest.h>

#include <QNetworkDatagram>
#include <QProcess>
#include <QTest>
#include <QUdpSocket>

using namespace Qt::StringLiterals;

namespace {

const QString Program = QStringLiteral(LAMPSIM_PROGRAM);

// The fixed part comes to 36 bytes: 32 from the hex string, two of type and two zeros. Payload
// offsets in the replies below start at 36 as well. The type goes low byte first, so 502, which is
// 0x01f6, is sent as f6 01.
QByteArray request(quint16 type, const QByteArray &payload = {})
{
    // size, protocol 1024 addressable, source "RMWG", zero target, reply wanted, type.
    QByteArray bytes = QByteArray::fromHex("0000 0014 524d5747 0000000000000000 000000000000 01 00 0000000000000000")
        + QByteArray(1, static_cast<char>(type & 0xff)) + QByteArray(1, static_cast<char>(type >> 8))
        + QByteArray(2, '\0') + payload;
    // Only the low byte of the two-byte size is filled in, which is enough below 256 bytes; a
    // two-byte payload gives 38.
    bytes[0] = static_cast<char>(bytes.size());
    return bytes;
}

// Sends one datagram from a fresh socket on a port the system picks, then runs the event loop
// until count replies are in or five seconds have passed. The list can come back short or empty.
QList<QByteArray> ask(const QByteArray &bytes, const QString &address, int count)
{
    QUdpSocket socket;
    EXPECT_TRUE(socket.bind(QHostAddress(u"127.0.0.1"_s), 0));
    socket.writeDatagram(bytes, QHostAddress(address), 56700);
    QList<QByteArray> got;
    static_cast<void>(QTest::qWaitFor([&] {
        while (socket.hasPendingDatagrams())
            got.append(socket.receiveDatagram().data());
        return got.size() >= count;
    }, 5000)); // the caller checks the count
    return got;
}

TEST(LampsimProgram, PrintsItsLampsAndTheSettingsThenAnswersUntilTerminated)
{
    QProcess lampsim;
    lampsim.start(Program, {u"--lamps"_s, u"3"_s, u"--multizone"_s, u"1"_s, u"--zones"_s, u"12"_s});
    ASSERT_TRUE(lampsim.waitForStarted());
    QStringList lines;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        lampsim.waitForReadyRead(50);
        // A half-written line stays in the buffer until its end arrives, so each entry is a whole
        // line.
        while (lampsim.canReadLine())
            lines.append(QString::fromUtf8(lampsim.readLine()).trimmed());
        return lines.size() >= 5;
    }, 10000)) << lampsim.readAllStandardError().toStdString();

    const QStringList expected = {
        u"127.0.0.10 d073d55000010000 Sim Lamp 1"_s,
        u"127.0.0.11 d073d55000020000 Sim Lamp 2"_s,
        u"127.0.0.12 d073d55000030000 Sim Strip 1"_s,
        u"manualIPAddresses: 127.0.0.10, 127.0.0.11, 127.0.0.12"_s,
        u"broadcast address: 127.0.0.255"_s,
    };
    EXPECT_EQ(lines, expected);

    // Every lamp answers through the hub; the strip reports its twelve zones.
    EXPECT_EQ(ask(request(2), u"127.0.0.255"_s, 3).size(), 3);
    // The payload spans zones 0 to 255. Twelve zones need two datagrams, the second starting at
    // zone 8, hence the count of 2.
    const QList<QByteArray> zones = ask(request(502, QByteArray::fromHex("00ff")), u"127.0.0.12"_s, 2);
    ASSERT_EQ(zones.size(), 2);
    EXPECT_EQ(zones[0].at(36), 12) << "zone count";
    EXPECT_EQ(zones[1].at(37), 8) << "second block's first zone";
    // Two groups, one location.
    const auto groupLabel = [](const QList<QByteArray> &r) { return r.value(0).mid(36 + 16, 32); };
    const QByteArray firstGroup = groupLabel(ask(request(51), u"127.0.0.10"_s, 1));
    const QByteArray secondGroup = groupLabel(ask(request(51), u"127.0.0.11"_s, 1));
    // With no reply, value(0) is an empty array; without this check a silent first lamp would
    // still differ from the second.
    EXPECT_FALSE(firstGroup.isEmpty());
    EXPECT_NE(firstGroup, secondGroup);
    const auto location = [](const QList<QByteArray> &r) { return r.value(0).mid(36); };
    const QByteArray home = location(ask(request(48), u"127.0.0.10"_s, 1));
    EXPECT_EQ(home.mid(16, 4), "Home");
    EXPECT_EQ(location(ask(request(48), u"127.0.0.12"_s, 1)), home);

    lampsim.terminate();
    ASSERT_TRUE(lampsim.waitForFinished(5000));
    // On Unix terminate() sends SIGTERM, which by default ends a process as a crash exit, so the
    // program has to handle it and leave by itself.
    EXPECT_EQ(lampsim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(lampsim.exitCode(), 0);
}

TEST(LampsimProgram, RefusesAddressesOffLoopbackAndBadCounts)
{
    const QList<QStringList> refused = {
        {u"--base"_s, u"10.0.0.5"_s},
        {u"--hub"_s, u"255.255.255.255"_s},
        {u"--hub"_s, u"192.168.1.255"_s},
        {u"--base"_s, u"lamp"_s},
        {u"--lamps"_s, u"0"_s},
        {u"--lamps"_s, u"2"_s, u"--multizone"_s, u"3"_s},
        {u"--zones"_s, u"256"_s},
    };
    for (const QStringList &arguments : refused) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        QProcess lampsim;
        lampsim.start(Program, arguments);
        ASSERT_TRUE(lampsim.waitForFinished(5000));
        EXPECT_EQ(lampsim.exitCode(), 2);
        // The lamp list goes to standard output, so this shows that the refusal comes before
        // anything is announced.
        EXPECT_TRUE(lampsim.readAllStandardOutput().isEmpty());
        EXPECT_FALSE(lampsim.readAllStandardError().isEmpty());
    }
}

} // namespace
