#pragma once

#include <QString>

// Diagnostic lines go to standard error, one whole line per write, gated by the
// "verbosity" setting. The text is never used as a format: callers build it with
// QString::arg or concatenation.
enum class LogLevel : int {
    Error = 0,    // always written
    Ordinary = 1, // verbosity above 0
    Detailed = 2, // verbosity 2 and above
    Packet = 3,   // per-packet and per-loop traces, verbosity 3 and above
};

namespace Log {
// The level in force; kept in step with the "verbosity" user default.
int verbosity();
void setVerbosity(int level);
bool enabled(LogLevel level);
} // namespace Log

// Writes `line` and a newline to standard error when `level` is enabled.
void logLine(LogLevel level, const QString &line);
inline void logLine(const QString &line) { logLine(LogLevel::Error, line); }
