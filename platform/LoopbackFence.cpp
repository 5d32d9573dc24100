/*
 * Decides for each datagram whether its destination may be used, and counts refusals in an atomic
 * that several threads may touch.
 */
#include "platform/LoopbackFence.h"

#include "foundation/Log.h"

#include <atomic>

namespace {
std::atomic<quint64> g_refused{0};
}

bool LoopbackFence::isActive()
{
    // Read once, at the first call; a later change to the environment has no effect.
    static const bool active = qEnvironmentVariableIntValue("GLOWMERE_LOOPBACK_ONLY") == 1;
    return active;
}

bool LoopbackFence::permits(const QHostAddress &destination)
{
    if (!isActive())
        return true;
    bool isIPv4 = false;
    const quint32 ipv4 = destination.toIPv4Address(&isIPv4);
    if (isIPv4 && (ipv4 >> 24) == 127)
        return true;
    g_refused.fetch_add(1, std::memory_order_relaxed);
    logLine(LogLevel::Error, QStringLiteral("loopback fence: refused a datagram to %1").arg(destination.toString()));
    return false;
}

quint64 LoopbackFence::refusedCount() { return g_refused.load(std::memory_order_relaxed); }

void LoopbackFence::resetRefusedCount() { g_refused.store(0, std::memory_order_relaxed); }
