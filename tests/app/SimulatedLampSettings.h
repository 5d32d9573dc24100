#pragma once

// Simulated lamps for the assembled application: lamps added to a started simulator,
// and the settings that point the application at them and keep it off the network
// otherwise.
#include "foundation/UserDefaults.h"
#include "tools/lampsim/LampSimulator.h"
#include "tools/lampsim/SimFleet.h"

#include <QString>
#include <QStringList>

namespace AppTest {

// Adds `count` lamps of the standard fleet to `sim` and stores, in the settings file
// `settingsFile`, their addresses, the simulator's stand-in for the broadcast address,
// a fast heartbeat and no update check. False, with the simulator's reason in `error`,
// when a lamp cannot be added.
inline bool seedSimulatedLamps(LampSimulator &sim, int count, const QString &settingsFile, QString *error)
{
    using namespace Qt::StringLiterals;
    QStringList addresses;
    for (const SimLampState &lamp : SimFleet::makeLamps(count, 0, 0)) {
        const int index = sim.addLamp(lamp);
        if (index < 0) {
            *error = sim.lastError();
            return false;
        }
        addresses.append(sim.addressOf(index));
    }
    UserDefaults seed(settingsFile);
    seed.setValue(u"manualIPAddresses"_s, addresses.join(u", "_s));
    seed.setValue(u"broadcastAddress"_s, sim.hubAddress());
    seed.setValue(u"heartbeatSpeed"_s, 10.0);
    seed.setValue(u"automaticUpdateCheck"_s, false); // the launch check would leave this machine
    return true;
}

} // namespace AppTest
