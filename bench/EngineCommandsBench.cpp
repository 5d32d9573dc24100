// Time from a settings call to the last datagram handed to its socket: a group of 50
// lamps, a brightness change fanned out over the zones of a 16-zone lamp, and a colour
// to one lamp and to one zone, each with 51 lamps known and again with 201 (four times
// as many): a command to one lamp or zone must cost the same however many lamps there
// are. The messages go out at once from the caller's thread, so the time is that of
// the call; the send queue must stay empty. Run it inside a private network namespace:
//   unshare --net --map-root-user sh -c 'ip link set lo up; ./engine_commands_bench'
#include "bench/CommandBenchLamps.h"
#include "engine/EngineRoom.h"
#include "engine/LifxFrame.h"
#include "foundation/UserDefaults.h"
#include "tools/lampsim/LampSimulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int rounds = 21;

// A lamp record for simulated lamp `index`, as the receive path would make it.
PlistDict addRecord(EngineRoom &engine, const LampSimulator &sim, int index)
{
    PlistDict lamp = *engine.addLampToRespondingLampsWithTarget(sim.addressOf(index), sim.state(index).target);
    return lamp;
}

// Median and worst microseconds of `send` over the rounds, then how many datagrams the
// lamps got against how many were expected.
template <typename Send>
void measure(const char *what, LampSimulator &sim, const EngineRoom &engine, int perRound, Send send)
{
    sim.clearLog();
    std::vector<double> micros;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        send(round);
        micros.push_back(static_cast<double>(clock.nsecsElapsed()) / 1000.0);
        QTest::qWait(20); // the lamps read what came before the next round
    }
    const qsizetype expected = static_cast<qsizetype>(rounds) * perRound;
    if (!QTest::qWaitFor([&] { return sim.received().size() >= expected; }, 5000))
        std::printf("%s: not every datagram arrived within 5 s\n", what);
    std::sort(micros.begin(), micros.end());
    std::printf("%s: median %.0f us, worst %.0f us per call; %lld of %lld datagrams arrived; send queue %lld\n",
                what, micros[micros.size() / 2], micros.back(), static_cast<long long>(sim.received().size()),
                static_cast<long long>(expected), static_cast<long long>(engine.sendQueue().size()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    CommandBenchLamps lamps;
    if (!lamps.start())
        return 1;
    LampSimulator &sim = lamps.sim;
    EngineRoom &engine = *lamps.engine;

    const PlistDict group = engine.makeGroupWithName(u"Bench"_s);
    for (int n = 0; n < 50; ++n) {
        SimLampState state;
        state.label = u"Bench %1"_s.arg(n);
        const int index = lamps.addLamp(state);
        if (index < 0)
            return 1;
        engine.addGroupToLampWithID(group, addRecord(engine, sim, index).string(u"id"_s));
    }
    engine.addGroupToKnownGroups(group);
    const QString groupID = group.string(u"id"_s);
    measure("sendSettingsToGroup, 50 lamps, brightness", sim, engine, 50, [&](int round) {
        PlistDict settings;
        settings.insert(u"brightness"_s, round * 10);
        engine.sendSettingsToGroup(settings, groupID);
    });

    SimLampState strip;
    strip.label = u"Bench strip"_s;
    strip.zones = QList<SimZone>(16);
    const int stripIndex = sim.addLamp(strip);
    if (stripIndex < 0) {
        std::printf("cannot add the strip: %s\n", qPrintable(sim.lastError()));
        return 1;
    }
    PlistDict stripRecord = addRecord(engine, sim, stripIndex);
    PlistArray zones;
    for (int zone = 0; zone < 16; ++zone) {
        PlistDict record;
        record.insert(u"zone"_s, zone);
        record.insert(u"colour"_s, zone * 4000);
        zones.append(record);
    }
    stripRecord.insert(u"zones"_s, zones);
    const PlistDict stripGroup = engine.makeGroupWithName(u"Strip"_s);
    engine.addGroupToLampWithID(stripGroup, stripRecord.string(u"id"_s));
    engine.addGroupToKnownGroups(stripGroup);
    const QString lampID = engine.respondingLamps()->at(0).toDict().string(u"id"_s);
    const QString zoneID = stripRecord.string(u"id"_s) + u"-7"_s;

    const auto measureOneTargetCommands = [&] {
        const QByteArray known = QByteArray::number(engine.respondingLamps()->size()) + " lamps";
        measure(("sendSettingsToGroup, one 16-zone lamp, brightness, " + known).constData(), sim, engine, 16,
                [&](int round) {
                    PlistDict settings;
                    settings.insert(u"brightness"_s, round * 10);
                    engine.sendSettingsToGroup(settings, stripGroup.string(u"id"_s));
                });
        measure(("sendSettingsToLamp, one lamp, colour, " + known).constData(), sim, engine, 1, [&](int round) {
            PlistDict settings;
            settings.insert(u"colour"_s, round * 1000);
            engine.sendSettingsToLamp(settings, lampID);
        });
        measure(("sendSettingsToLamp, one zone, colour, " + known).constData(), sim, engine, 1, [&](int round) {
            PlistDict settings;
            settings.insert(u"colour"_s, round * 1000);
            engine.sendSettingsToLamp(settings, zoneID);
        });
    };
    measureOneTargetCommands();
    // 150 lamps more, known to the engine but never sent to.
    for (int n = 0; n < 150; ++n) {
        QByteArray target = QByteArray::fromHex("d073d5ee0000" "0000");
        target[4] = static_cast<char>(n);
        if (!engine.addLampToRespondingLampsWithTarget(u"127.0.3.%1"_s.arg(n + 1), target))
            return 1;
    }
    measureOneTargetCommands();
    return 0;
}
