#pragma once

#include <QHostAddress>

// A fence for test runs: with GLOWMERE_LOOPBACK_ONLY=1 in the environment every
// datagram to a destination outside 127.0.0.0/8 is refused, logged and counted.
namespace LoopbackFence {
bool isActive();
// True when a datagram to `destination` may be sent. Refusals are logged and counted.
bool permits(const QHostAddress &destination);
quint64 refusedCount();
// For the fence's own tests, which provoke refusals on purpose.
void resetRefusedCount();
} // namespace LoopbackFence
