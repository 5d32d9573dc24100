#pragma once

#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A named pipe at a path, for tests of readers that must never wait on one. Should a
// reader wait on it all the same, the test is not left hanging: the guard holds the
// pipe's writing end open (so that opening it never waits) and closes it once its
// patience has run out, which ends a waiting read with end of file. A test then sees
// the reader return late instead of never.
class GuardedFifo
{
public:
    explicit GuardedFifo(const QString &path, std::chrono::milliseconds patience = std::chrono::seconds(5))
    {
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            return;
        m_writer = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (m_writer < 0)
            return;
        m_guard = std::thread([this, patience] {
            std::unique_lock lock(m_mutex);
            m_wake.wait_for(lock, patience, [this] { return m_done; });
            ::close(m_writer);
        });
    }
    ~GuardedFifo()
    {
        if (!m_guard.joinable())
            return;
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_guard.join();
    }
    GuardedFifo(const GuardedFifo &) = delete;
    GuardedFifo &operator=(const GuardedFifo &) = delete;

    bool made() const { return m_guard.joinable(); }

private:
    int m_writer = -1;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_guard;
};
