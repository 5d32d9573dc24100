#pragma once

// What the command benchmarks share: settings in a temporary folder, simulated lamps on
// loopback whose hub stands in for the broadcast address, and an engine whose send
// queue does not run (anything queued would stay and show in the figures).
#include "engine/EngineRoom.h"
#include "foundation/UserDefaults.h"
#include "tools/lampsim/LampSimulator.h"

#include <QTemporaryDir>

#include <cstdio>
#include <memory>

class CommandBenchLamps final
{
public:
    // False, with the reason printed, when the simulator cannot start.
    bool start()
    {
        if (!sim.start()) {
            std::printf("cannot start the simulator: %s\n", qPrintable(sim.lastError()));
            return false;
        }
        EngineRoom::Options options;
        options.broadcastAddress = sim.hubAddress();
        options.startQueue = false;
        engine = std::make_unique<EngineRoom>(defaults, options);
        return true;
    }

    // The simulator's index of a new lamp, or -1 with the reason printed.
    int addLamp(const SimLampState &state)
    {
        const int index = sim.addLamp(state);
        if (index < 0)
            std::printf("cannot add lamp %s: %s\n", qPrintable(state.label), qPrintable(sim.lastError()));
        return index;
    }

    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.plist"))};
    LampSimulator sim;
    std::unique_ptr<EngineRoom> engine;
};
