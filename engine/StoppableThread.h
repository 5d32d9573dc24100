#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// A thread that runs one body until the body returns or the owner stops it. The body
// sleeps through sleepFor(), which a stop cuts short. Stopping joins the thread; the
// destructor stops it, so the thread never outlives its owner.
class StoppableThread final
{
public:
    StoppableThread() = default;
    ~StoppableThread();
    StoppableThread(const StoppableThread &) = delete;
    StoppableThread &operator=(const StoppableThread &) = delete;

    // Starts `body` on a new thread; false (nothing started) while one is running.
    bool start(std::function<void()> body);
    // Asks the body to end, wakes it from its sleep and joins it. Idempotent; never call
    // it from the body itself.
    void stop();
    bool isRunning() const;

    // For the body: waits `duration`, or less when a stop is asked; false once it is.
    bool sleepFor(std::chrono::duration<double> duration);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_running = false;
    bool m_stopRequested = false;
    std::thread m_thread;
};
