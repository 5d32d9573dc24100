/*
 * Sends gated diagnostic lines to standard error; the level is one process-wide atomic, so threads
 * may read and change it without a lock.
 */
#include "foundation/Log.h"

#include "foundation/WriteAll.h"

#include <atomic>
#include <unistd.h>

namespace {
std::atomic<int> g_verbosity{0};

} // namespace

int Log::verbosity() { return g_verbosity.load(std::memory_order_relaxed); }

void Log::setVerbosity(int level) { g_verbosity.store(level, std::memory_order_relaxed); }

// The second test matters when the level is negative: at -1, 0 <= -1 fails, yet errors still pass.
bool Log::enabled(LogLevel level) { return static_cast<int>(level) <= verbosity() || level == LogLevel::Error; }

void logLine(LogLevel level, const QString &line)
{
    if (!Log::enabled(level))
        return;
    QByteArray bytes = line.toUtf8();
    bytes.append('\n');
    // One write per line keeps lines from different threads whole.
    writeAllToDescriptor(STDERR_FILENO, bytes.constData(), static_cast<size_t>(bytes.size()));
}
