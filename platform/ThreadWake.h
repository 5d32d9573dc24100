#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Calls `woken` on the thread that made it, on a later turn of that thread's event loop,
// once any thread has called wake(); wakes asked for before the call are answered by it.
// The wake goes through a pipe that the event loop watches rather than through Qt's
// event queue: the waking thread only writes a byte, so that it shares nothing of Qt's
// with the woken thread. (ThreadSanitizer cannot see the locks of Debian's Qt, so a
// queued call handed across threads is reported against Qt's own memory; whatever the
// callback takes from the waking thread it takes under a lock of its own.)
class ThreadWake final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThreadWake)

public:
    explicit ThreadWake(std::function<void()> woken, QObject *parent = nullptr);
    ~ThreadWake() override;

    // Any thread, but not racing the destructor; never blocks. Without a pipe (logged
    // when it is made) the wake is a queued call.
    void wake();

private:
    void readPending();

    const std::function<void()> m_woken;
    int m_readEnd = -1;
    int m_writeEnd = -1;
    QSocketNotifier *m_notifier = nullptr;
};
