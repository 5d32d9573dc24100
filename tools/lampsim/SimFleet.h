#pragma once

#include "tools/lampsim/SimLampState.h"

#include <QList>
#include <QString>
#include <QStringList>

// A ready-made set of lamps for trying the application: distinct labels and colours,
// two groups, one location and a tag; the last `multizone` of them are strips.
namespace SimFleet {

QList<SimLampState> makeLamps(int count, int multizone, int zonesPerStrip);

// The addresses as a "manualIPAddresses" text: comma and blank between them.
QString manualAddresses(const QStringList &addresses);

} // namespace SimFleet
