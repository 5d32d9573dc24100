#include "platform/StderrPipe.h"

#include "foundation/Log.h"
#include "foundation/WriteAll.h"

#include <QMetaObject>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <system_error>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr size_t chunkSize = 4096;
constexpr int quietMilliseconds = 50;

QString errorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

void closeIfOpen(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Points standard error at `fd` again, retrying an interrupted call.
void pointStderrAt(int fd)
{
    while (::dup2(fd, STDERR_FILENO) < 0 && errno == EINTR) {
    }
}

// A process started with standard error closed would be handed descriptor 2 for the
// pipe itself; the null device takes that place first.
void openStderrWhenClosed()
{
    if (::fcntl(STDERR_FILENO, F_GETFD) >= 0 || errno != EBADF)
        return;
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0 && null != STDERR_FILENO) {
        pointStderrAt(null);
        ::close(null);
    }
}

} // namespace

struct StderrPipe::Reader
{
    StderrPipe *owner = nullptr;
    bool tee = false;
    int readFd = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    int savedStderr = -1;
    std::thread thread;

    std::mutex mutex;
    QByteArray pending; // under mutex; a hand-over is on its way while it is not empty

    ~Reader()
    {
        closeIfOpen(readFd);
        closeIfOpen(wakeRead);
        closeIfOpen(wakeWrite);
        closeIfOpen(savedStderr);
    }

    void handOver(const char *data, size_t size)
    {
        if (tee)
            writeAllToDescriptor(savedStderr, data, size);
        bool first = false;
        {
            const std::lock_guard lock(mutex);
            first = pending.isEmpty();
            pending.append(data, static_cast<qsizetype>(size));
        }
        if (first)
            QMetaObject::invokeMethod(owner, &StderrPipe::deliverPending, Qt::QueuedConnection);
    }

    QByteArray takePending()
    {
        const std::lock_guard lock(mutex);
        return std::exchange(pending, QByteArray());
    }

    // Reads what the pipe holds now. False once the pipe has no writer left or
    // cannot be read.
    bool drain()
    {
        char buffer[chunkSize];
        for (;;) {
            const ssize_t got = ::read(readFd, buffer, sizeof buffer);
            if (got > 0) {
                handOver(buffer, static_cast<size_t>(got));
                continue;
            }
            if (got == 0)
                return false;
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return true;
            fail(errno);
            return false;
        }
    }

    // Standard error points elsewhere again, but a write that began before may still
    // be filling the pipe: it is read until it ends or the pipe stays quiet, so that
    // the writer never meets a closed pipe.
    void drainWhileWritten()
    {
        pollfd quiet = {readFd, POLLIN, 0};
        while (drain()) {
            const int ready = ::poll(&quiet, 1, quietMilliseconds);
            if (ready == 0 || (ready < 0 && errno != EINTR))
                return;
        }
    }

    // Without a reader every writer would soon block on the full pipe, so standard
    // error goes back to where it went before.
    void fail(int error)
    {
        pointStderrAt(savedStderr);
        const QByteArray line = u"console: standard error can no longer be read (%1); it is no longer shown"_s
                                    .arg(errorText(error))
                                    .toUtf8() +
                                '\n';
        writeAllToDescriptor(savedStderr, line.constData(), static_cast<size_t>(line.size()));
    }

    void run()
    {
        pollfd fds[2] = {{readFd, POLLIN, 0}, {wakeRead, POLLIN, 0}};
        for (;;) {
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                fail(errno);
                return;
            }
            if (fds[1].revents != 0) {
                drainWhileWritten();
                return;
            }
            if (fds[0].revents != 0 && !drain())
                return;
        }
    }
};

StderrPipe::StderrPipe(QObject *parent) : QObject(parent), m_tee(teeRequestedByEnvironment()) {}

StderrPipe::~StderrPipe() { stop(); }

bool StderrPipe::teeRequestedByEnvironment() { return qEnvironmentVariableIntValue("GLOWMERE_CONSOLE_TEE") != 0; }

void StderrPipe::setTee(bool tee) { m_tee = tee; }

bool StderrPipe::tee() const { return m_tee; }

bool StderrPipe::isActive() const { return m_reader != nullptr; }

bool StderrPipe::start()
{
    if (m_reader)
        return true;
    openStderrWhenClosed();
    auto reader = std::make_unique<Reader>();
    reader->owner = this;
    reader->tee = m_tee;

    int data[2] = {-1, -1};
    int wake[2] = {-1, -1};
    const auto refuse = [&](const QString &what, int error) {
        closeIfOpen(data[1]);
        logLine(LogLevel::Error, u"console: %1 (%2); output stays on standard error"_s.arg(what, errorText(error)));
        return false;
    };
    if (::pipe2(data, O_CLOEXEC) < 0)
        return refuse(u"no pipe for standard error"_s, errno);
    reader->readFd = data[0];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) < 0)
        return refuse(u"no pipe to stop the reader"_s, errno);
    reader->wakeRead = wake[0];
    reader->wakeWrite = wake[1];
    if (::fcntl(reader->readFd, F_SETFL, O_NONBLOCK) < 0)
        return refuse(u"the pipe cannot be read without blocking"_s, errno);
    reader->savedStderr = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (reader->savedStderr < 0)
        return refuse(u"standard error cannot be kept"_s, errno);

    std::fflush(stderr);
    if (::dup2(data[1], STDERR_FILENO) < 0)
        return refuse(u"standard error cannot be redirected"_s, errno);
    closeIfOpen(data[1]);

    try {
        reader->thread = std::thread([r = reader.get()] { r->run(); });
    } catch (const std::system_error &error) {
        pointStderrAt(reader->savedStderr);
        return refuse(u"no thread to read standard error"_s, error.code().value());
    }
    m_reader = std::move(reader);
    return true;
}

void StderrPipe::stop()
{
    if (!m_reader)
        return;
    std::fflush(stderr);
    pointStderrAt(m_reader->savedStderr);
    const char wake = 1;
    writeAllToDescriptor(m_reader->wakeWrite, &wake, 1);
    m_reader->thread.join();
    deliverPending();
    m_reader.reset();
}

void StderrPipe::deliverPending()
{
    if (!m_reader)
        return;
    const QByteArray bytes = m_reader->takePending();
    if (!bytes.isEmpty())
        Q_EMIT received(bytes);
}
