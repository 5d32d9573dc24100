#include "foundation/Log.h"

#include <atomic>
#include <cerrno>
#include <unistd.h>

namespace {
std::atomic<int> g_verbosity{0};

void writeAll(const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(STDERR_FILENO, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
}
} // namespace

int Log::verbosity() { return g_verbosity.load(std::memory_order_relaxed); }

void Log::setVerbosity(int level) { g_verbosity.store(level, std::memory_order_relaxed); }

bool Log::enabled(LogLevel level) { return static_cast<int>(level) <= verbosity() || level == LogLevel::Error; }

void logLine(LogLevel level, const QString &line)
{
    if (!Log::enabled(level))
        return;
    QByteArray bytes = line.toUtf8();
    bytes.append('\n');
    // One write per line keeps lines from different threads whole.
    writeAll(bytes.constData(), static_cast<size_t>(bytes.size()));
}
