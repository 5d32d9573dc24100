#pragma once

#include "tools/lampsim/SimLampState.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// A lamp's answer to one datagram, without sockets: the request is checked, set
// messages change the state, and the replies are built whole.
namespace SimResponder {

struct Outcome
{
    bool forThisLamp = false;  // false: malformed, or addressed to another lamp's target
    QString problem;           // why (part of) the datagram was ignored; empty when all was well
    QList<QByteArray> replies; // the acknowledgement first when one was asked for, then the replies
};

// Zone colours received with "apply" 0, waiting for a later apply.
using StagedZones = QMap<int, SimZone>;

Outcome answer(SimLampState &state, StagedZones &staged, const SimQuirks &quirks, const QByteArray &request);

// True when a request carrying `target` is for the lamp whose target is `own`: the
// lamp's own bytes, or all zeros (any lamp).
bool targetMatches(const QByteArray &target, const QByteArray &own);

} // namespace SimResponder
