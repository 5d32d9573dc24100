#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>

// Runs a system command by absolute path with an argument list (no shell) and collects
// its standard output; standard input and standard error are the null device. The child
// is started with posix_spawn, which is safe in a process that already runs threads.
// The caller's thread blocks until the command exits, the time-out passes or `stop`
// becomes true; in the last two cases the command is killed.
namespace CommandOutput {

struct Result {
    bool started = false;
    bool exitedNormally = false; // ended by itself, not by a signal or a kill
    int exitCode = -1;
    QByteArray output; // at most outputLimit bytes
};

inline constexpr qsizetype outputLimit = 4 * 1024 * 1024;

Result run(const QString &program, const QStringList &arguments, std::chrono::milliseconds timeout,
           const std::atomic<bool> &stop);

} // namespace CommandOutput
