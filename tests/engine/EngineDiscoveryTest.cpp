// Discovery end to end: the engine finds simulated lamps through the broadcast hub or
// through manual addresses and learns their state and labels.
#include "engine/EngineRoom.h"
#include "engine/LifxFrame.h"
#include "foundation/UserDefaults.h"
#include "tests/engine/EngineTestSupport.h"
#include "tools/lampsim/LampSimulator.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Runs one scenario over two routes: three simulated lamps start, a real engine polls them until
// its registry holds a label for each, and the records and delegate calls are then checked.
// lampState is both the input and the yardstick, since the simulator is seeded from it and the
// expectations are recomputed from it with the same n. The heartbeat and queue are stopped before
// the checks, so further polling doesn't disturb what is compared.
SimLampState lampState(int n)
{
    SimLampState s;
    s.target = QByteArray::fromHex("d073d5000000" "0000");
    s.target[5] = static_cast<char>(n);
    s.label = u"Lamp %1"_s.arg(n);
    s.power = 65535;
    s.hue = static_cast<quint16>(1000 * n);
    s.saturation = 65535;
    s.brightness = 65535;
    s.kelvin = 2700;
    return s;
}

struct DiscoveryCase {
    const char *name;
    // When false, the manual setting is left unset and requests go to the hub address, which is
    // configured in both cases.
    bool throughManualAddresses;
};

class EngineDiscovery : public ::testing::TestWithParam<DiscoveryCase>
{
};

TEST_P(EngineDiscovery, FindsEveryLampAndLearnsItsStateAndLabel)
{
    LampSimulator sim;
    ASSERT_TRUE(sim.start());
    QStringList addresses;
    for (int n = 1; n <= 3; ++n) {
        const int index = sim.addLamp(lampState(n));
        ASSERT_GE(index, 0) << sim.lastError().toStdString();
        addresses.append(sim.addressOf(index));
    }

    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(u"defaults.plist"_s));
    // Shortens a heartbeat pass to about 0.6 s, so several passes fit into the wait below.
    defaults.setValue(u"heartbeatSpeed"_s, 5.0);
    if (GetParam().throughManualAddresses)
        defaults.setValue(u"manualIPAddresses"_s, addresses.join(u", "_s));
    EngineRoom::Options options;
    options.broadcastAddress = sim.hubAddress();
    EngineRoom engine(defaults, options);
    RecordingDelegate delegate;
    engine.setDelegate(&delegate);
    engine.startHeartbeat();

    // Waits for labels, not just for three records, because a lamp is registered before its label
    // arrives.
    const auto allLabelled = [&] {
        const PlistArray lamps = engine.registrySnapshot();
        if (lamps.size() != 3)
            return false;
        for (const PlistValue &lamp : lamps.values())
            if (lamp.toDict().string(u"label"_s).isEmpty())
                return false;
        return true;
    };
    // Waiting turns the event loop, which the engine needs to deliver its main-thread delegate
    // calls.
    ASSERT_TRUE(QTest::qWaitFor(allLabelled, 10000));
    engine.stopHeartbeat();
    engine.stopQueingSystem();

    for (int n = 1; n <= 3; ++n) {
        const auto lamp = engine.getRespondingLampWithID(LifxFrame::idFromMac(lampState(n).target));
        ASSERT_TRUE(lamp) << n;
        EXPECT_EQ(lamp->string(u"address"_s), addresses[n - 1]);
        EXPECT_EQ(lamp->data(u"MAC"_s), lampState(n).target);
        EXPECT_EQ(lamp->string(u"label"_s), u"Lamp %1"_s.arg(n));
        // The record uses app units: hue is unchanged, full wire saturation 65535 reads as 0,
        // brightness 65535 scales to 255, and 2700 K becomes warmth 9000 - 2700 = 6300.
        EXPECT_EQ(lamp->integer(u"colour"_s), 1000 * n);
        EXPECT_EQ(lamp->integer(u"saturation"_s), 0);
        EXPECT_EQ(lamp->integer(u"brightness"_s), 255);
        EXPECT_EQ(lamp->integer(u"warmth"_s), 6300);
        EXPECT_TRUE(lamp->boolean(u"onoff"_s));
        EXPECT_EQ(lamp->dict(u"service"_s).integer(u"port"_s), 56700);
    }

    // The delegate: searching from the heartbeat thread, then, per lamp, the end of the
    // search, its state and its label, all on the main thread.
    const QStringList calls = delegate.calls();
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.first(), u"engineIsSsearching:YES"_s);
    EXPECT_EQ(delegate.offMainCalls(), QStringList{u"engineIsSsearching:YES"_s});
    // Exactly one call per lamp, although repeated passes may poll the same lamp again.
    EXPECT_EQ(calls.count(u"newLampsAdded"_s), 3);
    EXPECT_EQ(calls.count(u"lampStatesChanged"_s), 3);
    // indexOf finds first occurrences, so calls for different lamps may interleave afterwards.
    EXPECT_LT(calls.indexOf(u"engineIsSsearching:NO"_s), calls.indexOf(u"lampStatesChanged"_s));
    EXPECT_LT(calls.indexOf(u"lampStatesChanged"_s), calls.indexOf(u"newLampsAdded"_s));
    EXPECT_EQ(engine.knownIPs(), QSet<QString>(addresses.begin(), addresses.end()));
}

INSTANTIATE_TEST_SUITE_P(Routes, EngineDiscovery,
                         ::testing::Values(DiscoveryCase{"broadcastHub", false}, DiscoveryCase{"manual", true}),
                         [](const auto &test) { return std::string(test.param.name); });

} // namespace
