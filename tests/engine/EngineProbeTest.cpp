// The engine-probe program, run from outside against simulated lamps.
#include "foundation/PlistFile.h"
#include "tools/lampsim/LampSimulator.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The probe runs as a child process against two simulated lamps. Its standard output shows which
// delegate calls were made and on which thread, and the registry file it writes shows what it
// learned about the lamps.
TEST(EngineProbe, PrintsDelegateCallsAndWritesTheRegistry)
{
    LampSimulator sim;
    ASSERT_TRUE(sim.start());
    for (int n = 1; n <= 2; ++n) {
        SimLampState state;
        state.label = u"Probe %1"_s.arg(n);
        ASSERT_GE(sim.addLamp(state), 0);
    }
    QTemporaryDir dir;
    PlistDict settings;
    settings.insert(u"heartbeatSpeed"_s, 5.0);
    // As the application does, the probe broadcasts where the settings say.
    settings.insert(u"broadcastAddress"_s, sim.hubAddress());
    const QString defaultsFile = dir.filePath(u"defaults.plist"_s);
    ASSERT_TRUE(PlistFile::writeFileAtomically(defaultsFile, PlistFile::toXml(settings)));
    const QString registryFile = dir.filePath(u"registry.plist"_s);

    QProcess probe;
    probe.start(QStringLiteral(ENGINE_PROBE_PROGRAM),
                {u"--defaults"_s, defaultsFile, u"--seconds"_s, u"2.5"_s, u"--registry"_s, registryFile});
    // A failed ASSERT returns from the test at once. The QProcess destructor then kills a probe
    // that is still running, so no child outlives the test.
    ASSERT_TRUE(probe.waitForStarted(5000));
    // The simulator answers on this thread's event loop while the probe runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();

    // Skipping empty parts drops the empty string after the last newline, so index 0 is the first
    // line printed and the counts below cover printed lines alone.
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // value(0) gives an empty string when the probe printed nothing, so a silent probe fails this
    // comparison instead of indexing past the end.
    EXPECT_EQ(lines.value(0), u"engineIsSsearching: YES thread=glowmere-beat"_s);
    EXPECT_TRUE(lines.contains(u"engineIsSsearching: NO thread=main"_s));
    EXPECT_EQ(lines.count(u"newLampsAdded thread=main"_s), 2);
    EXPECT_EQ(lines.count(u"lampStatesChanged thread=main"_s), 2);

    const PlistReadResult registry = PlistFile::readFile(registryFile);
    ASSERT_TRUE(registry.ok()) << registry.error.toStdString();
    const PlistArray lamps = registry.value.toArray();
    ASSERT_EQ(lamps.size(), 2);
    QStringList labels;
    for (const PlistValue &lamp : lamps.values()) {
        labels.append(lamp.toDict().string(u"label"_s));
        EXPECT_EQ(lamp.toDict().data(u"MAC"_s).size(), 8);
        EXPECT_FALSE(lamp.toDict().contains(u"socket"_s));
    }
    // The order in the registry depends on which lamp was heard first. Sorting lets the comparison
    // hold for either order.
    labels.sort();
    EXPECT_EQ(labels, (QStringList{u"Probe 1"_s, u"Probe 2"_s}));
}

TEST(EngineProbe, SendsSettingsAndPowerOnceTheTargetIsKnown)
{
    LampSimulator sim;
    ASSERT_TRUE(sim.start());
    SimLampState first;
    first.target = QByteArray::fromHex("d073d5000a010000");
    SimLampState second = first;
    second.target = QByteArray::fromHex("d073d5000a020000");
    // The lamp starts switched on, so the "off" sent to it below asks for a real change.
    second.power = 65535;
    ASSERT_GE(sim.addLamp(first), 0);
    ASSERT_GE(sim.addLamp(second), 0);
    QTemporaryDir dir;
    PlistDict settings;
    settings.insert(u"heartbeatSpeed"_s, 5.0);
    const QString defaultsFile = dir.filePath(u"defaults.plist"_s);
    ASSERT_TRUE(PlistFile::writeFileAtomically(defaultsFile, PlistFile::toXml(settings)));

    QProcess probe;
    probe.start(QStringLiteral(ENGINE_PROBE_PROGRAM),
                {u"--defaults"_s, defaultsFile, u"--seconds"_s, u"2"_s, u"--broadcast"_s, sim.hubAddress(),
                 u"--set"_s, u"d073d5000a01"_s, u"colour=1000"_s, u"saturation=0"_s, u"brightness=100"_s,
                 u"warmth=2000"_s, u"duration=0"_s, u"--power"_s, u"d073d5000a020000"_s, u"off"_s});
    ASSERT_TRUE(probe.waitForStarted(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // The probe echoes the target as it was typed. The short form without the last four zeros has
    // to find the same lamp as the full sixteen digits.
    EXPECT_EQ(lines.count(u"sent to d073d5000a01"_s), 1);
    EXPECT_EQ(lines.count(u"sent to d073d5000a020000"_s), 1);

    // LIGHT_SETCOLOR: hue, saturation, brightness, kelvin and duration after a reserved byte.
    const auto colours = sim.received(102);
    ASSERT_EQ(colours.size(), 1);
    EXPECT_EQ(colours.at(0).destination.toString(), sim.addressOf(0));
    // The payload starts after the 36-byte header, with its numbers little-endian. Colour 1000 is
    // e803, saturation 0 is inverted to ffff, brightness 100 becomes 100 * 257 = 0x6464, warmth
    // 2000 becomes 9000 - 2000 = 7000 = 0x1b58, and a duration of 0 goes out as 100 = 0x64.
    EXPECT_EQ(colours.at(0).bytes.mid(36).toHex(), QByteArray("00e803ffff6464581b64000000"));
    const auto powers = sim.received(117);
    ASSERT_EQ(powers.size(), 1);
    EXPECT_EQ(powers.at(0).destination.toString(), sim.addressOf(1));
    EXPECT_EQ(powers.at(0).bytes.mid(36, 2).toHex(), QByteArray("0000"));

    QProcess refused;
    refused.start(QStringLiteral(ENGINE_PROBE_PROGRAM),
                  {u"--defaults"_s, defaultsFile, u"--seconds"_s, u"0"_s, u"--set"_s, u"0"_s, u"brightness=dim"_s});
    // waitForFinished runs no event loop here, so the simulator cannot answer meanwhile. That does
    // not matter, because the bad value is refused with exit code 2 without help from a lamp.
    ASSERT_TRUE(refused.waitForFinished(10000));
    EXPECT_EQ(refused.exitCode(), 2);
    EXPECT_TRUE(refused.readAllStandardError().contains("cannot read brightness=dim"));
}

} // namespace
