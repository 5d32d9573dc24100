// Time from recalling a preset to the last datagram handed to its socket, for 50 and for
// 200 lamps in one run: one of them a multizone lamp whose 16 zones have entries of their
// own, every other lamp stored switched off (so that the strip of each is looked for and
// its effect stopped), the control panel showing a strip for every lamp. The datagrams go
// out at once from the caller's thread, so the time is that of the call; the send queue
// must stay empty. A recall whose cost follows the lamps takes about four times as long
// for four times the lamps. Run it inside a private network namespace:
//   unshare --net --map-root-user sh -c 'ip link set lo up; ./preset_recall_bench'
#include "bench/BenchPanel.h"
#include "bench/CommandBenchLamps.h"
#include "engine/EngineRoom.h"
#include "foundation/AlertPresenter.h"
#include "foundation/UserDefaults.h"
#include "presets/PresetController.h"
#include "presets/PresetRecord.h"
#include "tools/lampsim/LampSimulator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int rounds = 21;
constexpr int zoneCount = 16;

class NoAlerts final : public AlertPresenter
{
    int presentModalAlert(const QString &, const QString &, const QStringList &, int) override { return 0; }
};

struct Figures
{
    double medianMicros;
    double worstMicros;
};

std::optional<Figures> recall(int lampCount)
{
    CommandBenchLamps lamps;
    if (!lamps.start())
        return std::nullopt;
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
            return std::nullopt;
        PlistDict lamp = *engine.addLampToRespondingLampsWithTarget(sim.addressOf(index), sim.state(index).target);
        lamp.insert(u"label"_s, state.label);
        // The stored power is the lamp's own: a recall sends colours only.
        lamp.insert(u"onoff"_s, n % 2 == 0);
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

    BenchPanel panel(engine, defaults);
    ManualController &controller = panel.controller;
    controller.setUp();
    if (controller.countLightStrips() != lampCount) {
        std::printf("%d lamps: the panel shows %d lamp strips\n", lampCount, controller.countLightStrips());
        return std::nullopt;
    }

    NoAlerts alerts;
    PresetController presets(controller, engine, defaults, alerts, nullptr);
    presets.savePreset(u"Bench"_s);
    const qsizetype perRound = lampCount + zoneCount;
    const qsizetype entries = PresetRecord::presetList(defaults).at(0).toDict().array(u"strips"_s).size();
    if (entries != perRound) {
        std::printf("the preset holds %lld entries, not %lld\n", static_cast<long long>(entries),
                    static_cast<long long>(perRound));
        return std::nullopt;
    }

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
        std::printf("%d lamps: %lld of %lld datagrams arrived within 5 s\n", lampCount,
                    static_cast<long long>(sim.received().size()), static_cast<long long>(expected));
    if (engine.sendQueue().size() != 0)
        std::printf("%d lamps: the send queue holds %lld entries\n", lampCount,
                    static_cast<long long>(engine.sendQueue().size()));
    std::sort(micros.begin(), micros.end());
    return Figures{micros[micros.size() / 2], micros.back()};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The recall's own log lines are written whatever the verbosity; keep them out of
    // the terminal but in the time.
    std::fflush(stderr);
    if (!std::freopen("/dev/null", "w", stderr))
        std::printf("standard error stays on the terminal\n");

    constexpr int smaller = 50;
    constexpr int larger = 4 * smaller;
    const std::optional<Figures> small = recall(smaller);
    const std::optional<Figures> large = recall(larger);
    if (!small || !large)
        return 1;
    for (const auto &[count, figures] : {std::pair{smaller, *small}, std::pair{larger, *large}})
        std::printf("implementPreset, %3d lamps (one with %d zone entries): median %5.0f us, worst %5.0f us per "
                    "recall (target 5000 us)\n",
                    count, zoneCount, figures.medianMicros, figures.worstMicros);
    std::printf("4x the lamps: %.2fx the median time (linear: 4x)\n", large->medianMicros / small->medianMicros);
    return 0;
}
