/*
 * Forwards SIGTERM and SIGINT from a signal handler to a Qt signal. start() publishes the pipe's
 * write end in a global, then installs the handler; the handler writes one byte per signal, and
 * the wake's callback emits terminationRequested for each byte read. The destructor undoes this in
 * reverse.
 */
#include "platform/TerminationSignals.h"

#include "foundation/Log.h"
#include "platform/ThreadWake.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr std::array<int, 2> kWatchedSignals{SIGTERM, SIGINT};

// Shared with the handler, which may only touch async-signal-safe state.
volatile std::sig_atomic_t g_writeEnd = -1;
std::array<struct sigaction, kWatchedSignals.size()> g_formerActions{};

extern "C" void onTerminationSignal(int signalNumber)
{
    // write() may change errno, which the interrupted code could be about to read.
    const int savedErrno = errno;
    const int writeEnd = g_writeEnd;
    if (writeEnd >= 0) {
        const unsigned char number = static_cast<unsigned char>(signalNumber);
        // A full pipe drops the byte: enough requests are already waiting.
        [[maybe_unused]] const ssize_t written = ::write(writeEnd, &number, 1);
    }
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
}

TerminationSignals::~TerminationSignals()
{
    if (!isActive())
        return;
    // Handlers go before the descriptor is cleared and the pipe closed, so a later signal finds
    // the former disposition.
    for (std::size_t i = 0; i < kWatchedSignals.size(); ++i)
        ::sigaction(kWatchedSignals[i], &g_formerActions[i], nullptr);
    g_writeEnd = -1;
    delete m_wake;
    m_wake = nullptr;
}

bool TerminationSignals::isActive() const
{
    return m_wake != nullptr;
}

bool TerminationSignals::start()
{
    if (isActive())
        return true;
    // The global also marks the process-wide claim: it is non-negative while a watcher is active.
    if (g_writeEnd >= 0) {
        logLine(LogLevel::Error, u"termination signals are already watched by another object"_s);
        return false;
    }
    // The handler writes each signal's number into the wake's pipe (the self-pipe idiom).
    auto wake = std::make_unique<ThreadWake>(
        [this](const QByteArray &numbers) {
            for (const char number : numbers)
                Q_EMIT terminationRequested(static_cast<unsigned char>(number));
        },
        this);
    if (!wake->isPiped()) {
        logLine(LogLevel::Error, u"cannot watch termination signals: no pipe"_s);
        return false;
    }
    // Set before any handler is installed, so a signal arriving at once already has a pipe.
    g_writeEnd = wake->writeEnd();

    struct sigaction action{};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kWatchedSignals.size(); ++i) {
        if (::sigaction(kWatchedSignals[i], &action, &g_formerActions[i]) != 0) {
            // Only handlers already replaced are put back: if SIGINT (i = 1) fails, SIGTERM (j =
            // 0) is restored.
            for (std::size_t j = 0; j < i; ++j)
                ::sigaction(kWatchedSignals[j], &g_formerActions[j], nullptr);
            logLine(LogLevel::Error, u"cannot watch termination signals: no handler for signal %1"_s.arg(kWatchedSignals[i]));
            g_writeEnd = -1;
            return false;
        }
    }
    // Until here the unique_ptr destroys the wake on every failed return.
    m_wake = wake.release();
    return true;
}
