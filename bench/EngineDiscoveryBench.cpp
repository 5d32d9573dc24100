// Discovery and heartbeat figures against simulated lamps on loopback:
//  - seconds from engine start until every lamp has a label, for 1, 10 and 50 lamps,
//    through the broadcast hub and through manual addresses, with the queue's peak length;
//  - CPU time of the process per heartbeat pass with 50 lamps.
// Run it inside a private network namespace, as the tests are:
//   unshare --net --map-root-user sh -c 'ip link set lo up; ./engine_discovery_bench'
#include "engine/EngineRoom.h"
#include "foundation/UserDefaults.h"
#include "tools/lampsim/LampSimulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Fleet {
    LampSimulator sim;
    QStringList addresses;

    bool start(int lamps)
    {
        if (!sim.start())
            return false;
        for (int n = 0; n < lamps; ++n) {
            SimLampState state;
            state.label = u"Bench %1"_s.arg(n);
            const int index = sim.addLamp(state);
            if (index < 0)
                return false;
            addresses.append(sim.addressOf(index));
        }
        return true;
    }
};

bool allLabelled(const EngineRoom &engine, int lamps)
{
    const PlistArray registry = engine.registrySnapshot();
    if (registry.size() < lamps)
        return false;
    for (const PlistValue &lamp : registry.values())
        if (lamp.toDict().string(u"label"_s).isEmpty())
            return false;
    return true;
}

void discovery(int lamps, bool manual)
{
    Fleet fleet;
    if (!fleet.start(lamps)) {
        std::printf("discovery: cannot start %d simulated lamps: %s\n", lamps, qPrintable(fleet.sim.lastError()));
        return;
    }
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(u"defaults.plist"_s));
    if (manual)
        defaults.setValue(u"manualIPAddresses"_s, fleet.addresses.join(u'\n'));
    EngineRoom::Options options;
    options.broadcastAddress = fleet.sim.hubAddress();
    QElapsedTimer clock;
    clock.start();
    EngineRoom engine(defaults, options);
    engine.startHeartbeat();
    const bool done = QTest::qWaitFor([&] { return allLabelled(engine, lamps); }, 60000);
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    // Keep polling a while longer to see that the queue does not grow pass after pass.
    QTest::qWait(6000);
    engine.stopHeartbeat();
    std::printf("discovery %-9s %2d lamps: %s %6.2f s, queue peak %lld, queue now %lld\n",
                manual ? "manual" : "broadcast", lamps, done ? "labelled in" : "NOT labelled after", seconds,
                static_cast<long long>(engine.sendQueue().peakSize()),
                static_cast<long long>(engine.sendQueue().size()));
    std::fflush(stdout);
}

void heartbeatCpu()
{
    constexpr int lamps = 50;
    Fleet fleet;
    if (!fleet.start(lamps))
        return;
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(u"defaults.plist"_s));
    EngineRoom::Options options;
    options.broadcastAddress = fleet.sim.hubAddress();
    EngineRoom engine(defaults, options);
    engine.startHeartbeat();
    if (!QTest::qWaitFor([&] { return allLabelled(engine, lamps); }, 60000))
        std::printf("heartbeat: not every lamp was labelled\n");
    constexpr int passes = 4;
    const double before = processCpuSeconds();
    QTest::qWait(passes * 3000);
    const double used = processCpuSeconds() - before;
    engine.stopHeartbeat();
    std::printf("heartbeat with %d lamps: %.2f ms CPU per 3-second pass (engine and simulator together)\n", lamps,
                used * 1000.0 / passes);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("GLOWMERE_LOOPBACK_ONLY", "1");
    QCoreApplication app(argc, argv);
    for (const bool manual : {false, true})
        for (const int lamps : {1, 10, 50})
            discovery(lamps, manual);
    heartbeatCpu();
    return 0;
}
