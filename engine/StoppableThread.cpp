/*
 * Runs a body on a std::thread, with two flags under one mutex that the owner and the body share.
 * Once started, start() refuses again until stop() has run, even if the body has already returned.
 */
#include "engine/StoppableThread.h"

StoppableThread::~StoppableThread()
{
    stop();
}

bool StoppableThread::start(std::function<void()> body)
{
    std::lock_guard lock(m_mutex);
    if (m_running)
        return false;
    m_running = true;
    m_stopRequested = false;
    m_thread = std::thread(std::move(body));
    return true;
}

void StoppableThread::stop()
{
    std::thread thread;
    {
        std::lock_guard lock(m_mutex);
        if (!m_running)
            return;
        m_stopRequested = true;
        // Moved out so that the join happens without the lock, which the body needs to return from
        // sleepFor().
        thread = std::move(m_thread);
    }
    m_wake.notify_all();
    if (thread.joinable())
        thread.join();
    std::lock_guard lock(m_mutex);
    m_running = false;
}

bool StoppableThread::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_running && !m_stopRequested;
}

bool StoppableThread::sleepFor(std::chrono::duration<double> duration)
{
    std::unique_lock lock(m_mutex);
    return !m_wake.wait_for(lock, duration, [this] { return m_stopRequested; });
}
