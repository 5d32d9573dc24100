// Time from recalling a preset to the last datagram handed to its socket: 50 lamps,
// one of them a multizone lamp whose 16 zones have entries of their own (50 colours
// and 16 zone colours per recall). The datagrams go out at once from the caller's
// thread, so the time is that of the call; the send queue must stay empty. Run it
// inside a private network namespace:
//   unshare --net --map-root-user sh -c 'ip link set lo up; ./preset_recall_bench'
#include "app/PresetController.h"
#include "app/PresetRecord.h"
#include "bench/CommandBenchLamps.h"
#include "engine/EngineRoom.h"
#include "engine/LifxFrame.h"
#include "foundation/AlertPresenter.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "panel/ManualController.h"
#include "tools/lampsim/LampSimulator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int rounds = 21;
constexpr int lampCount = 50;
constexpr int zoneCount = 16;

class NoAlerts final : public AlertPresenter
{
    int presentModalAlert(const QString &, const QString &, const QStringList &, int) override { return 0; }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CommandBenchLamps lamps;
    if (!lamps.start())
        return 1;
    LampSimulator &sim = lamps.sim;
    UserDefaults &defaults = lamps.defaults;
    EngineRoom &engine = *lamps.engine;

    for (int n = 0; n < lampCount; ++n) {
        SimLampState state;
        state.label = u"Bench %1"_s.arg(n);
        if (n == 0)
            state.zones = QList<SimZone>(zoneCount);
        const int index = lamps.addLamp(state);
        if (index < 0)
            return 1;
        PlistDict lamp = *engine.addLampToRespondingLampsWithTarget(sim.addressOf(index), sim.state(index).target);
        lamp.insert(u"label"_s, state.label);
        lamp.insert(u"onoff"_s, true);
        lamp.insert(u"colour"_s, n * 1000);
        lamp.insert(u"brightness"_s, 200);
        lamp.insert(u"saturation"_s, 100);
        lamp.insert(u"warmth"_s, 3500);
        if (n == 0) {
            PlistArray zones;
            for (int zone = 0; zone < zoneCount; ++zone) {
                PlistDict record;
                record.insert(u"zone"_s, zone);
                record.insert(u"colour"_s, zone * 4000);
                record.insert(u"brightness"_s, 150);
                record.insert(u"saturation"_s, 255);
                record.insert(u"warmth"_s, 3500);
                zones.append(record);
            }
            lamp.insert(u"zones"_s, zones);
        }
    }

    ManualController controller(engine, nullptr, defaults);
    NoAlerts alerts;
    PresetController presets(controller, engine, defaults, alerts, nullptr);
    presets.savePreset(u"Bench"_s);
    const qsizetype perRound = lampCount + zoneCount;
    const qsizetype entries = PresetRecord::presetList(defaults).at(0).toDict().array(u"strips"_s).size();
    if (entries != perRound) {
        std::printf("the preset holds %lld entries, not %lld\n", static_cast<long long>(entries),
                    static_cast<long long>(perRound));
        return 1;
    }

    // The recall's own log lines are written whatever the verbosity; keep them out of
    // the terminal but in the time.
    std::fflush(stderr);
    if (!std::freopen("/dev/null", "w", stderr))
        std::printf("standard error stays on the terminal\n");

    sim.clearLog();
    std::vector<double> micros;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        presets.implementPreset(0);
        micros.push_back(static_cast<double>(clock.nsecsElapsed()) / 1000.0);
        QTest::qWait(20); // the lamps read what came before the next round
    }
    const qsizetype expected = rounds * perRound;
    if (!QTest::qWaitFor([&] { return sim.received().size() >= expected; }, 5000))
        std::printf("not every datagram arrived within 5 s\n");
    std::sort(micros.begin(), micros.end());
    std::printf("implementPreset, %d lamps (one with %d zone entries): median %.0f us, worst %.0f us per recall "
                "(target 5000 us); %lld of %lld datagrams arrived; send queue %lld\n",
                lampCount, zoneCount, micros[micros.size() / 2], micros.back(),
                static_cast<long long>(sim.received().size()), static_cast<long long>(expected),
                static_cast<long long>(engine.sendQueue().size()));
    return 0;
}
