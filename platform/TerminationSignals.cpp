#include "platform/TerminationSignals.h"

#include "foundation/Log.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr std::array<int, 2> kWatchedSignals{SIGTERM, SIGINT};

// Shared with the handler, which may only touch async-signal-safe state.
volatile std::sig_atomic_t g_writeEnd = -1;
int g_readEnd = -1;
std::array<struct sigaction, kWatchedSignals.size()> g_formerActions{};

extern "C" void onTerminationSignal(int signalNumber)
{
    const int savedErrno = errno;
    const int writeEnd = g_writeEnd;
    if (writeEnd >= 0) {
        const unsigned char number = static_cast<unsigned char>(signalNumber);
        // A full pipe drops the byte: enough requests are already waiting.
        [[maybe_unused]] const ssize_t written = ::write(writeEnd, &number, 1);
    }
    errno = savedErrno;
}

bool makeNonBlockingCloseOnExec(int descriptor)
{
    const int statusFlags = ::fcntl(descriptor, F_GETFL);
    const int descriptorFlags = ::fcntl(descriptor, F_GETFD);
    return statusFlags >= 0 && descriptorFlags >= 0
        && ::fcntl(descriptor, F_SETFL, statusFlags | O_NONBLOCK) == 0
        && ::fcntl(descriptor, F_SETFD, descriptorFlags | FD_CLOEXEC) == 0;
}

void closePipe()
{
    const int writeEnd = g_writeEnd;
    g_writeEnd = -1;
    if (writeEnd >= 0)
        ::close(writeEnd);
    if (g_readEnd >= 0)
        ::close(g_readEnd);
    g_readEnd = -1;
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
    for (std::size_t i = 0; i < kWatchedSignals.size(); ++i)
        ::sigaction(kWatchedSignals[i], &g_formerActions[i], nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    closePipe();
}

bool TerminationSignals::isActive() const
{
    return m_notifier != nullptr;
}

bool TerminationSignals::start()
{
    if (isActive())
        return true;
    if (g_readEnd >= 0) {
        logLine(LogLevel::Error, u"termination signals are already watched by another object"_s);
        return false;
    }
    int ends[2];
    if (::pipe(ends) != 0) {
        logLine(LogLevel::Error,
                u"cannot watch termination signals: no pipe (%1)"_s.arg(QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    g_readEnd = ends[0];
    g_writeEnd = ends[1];
    if (!makeNonBlockingCloseOnExec(ends[0]) || !makeNonBlockingCloseOnExec(ends[1])) {
        logLine(LogLevel::Error, u"cannot watch termination signals: the pipe cannot be set up"_s);
        closePipe();
        return false;
    }

    struct sigaction action{};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kWatchedSignals.size(); ++i) {
        if (::sigaction(kWatchedSignals[i], &action, &g_formerActions[i]) != 0) {
            for (std::size_t j = 0; j < i; ++j)
                ::sigaction(kWatchedSignals[j], &g_formerActions[j], nullptr);
            logLine(LogLevel::Error, u"cannot watch termination signals: no handler for signal %1"_s.arg(kWatchedSignals[i]));
            closePipe();
            return false;
        }
    }
    m_notifier = new QSocketNotifier(g_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
    return true;
}

void TerminationSignals::readPending()
{
    std::array<unsigned char, 16> numbers{};
    for (;;) {
        const ssize_t count = ::read(g_readEnd, numbers.data(), numbers.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        for (ssize_t i = 0; i < count; ++i)
            Q_EMIT terminationRequested(numbers[static_cast<std::size_t>(i)]);
    }
}
