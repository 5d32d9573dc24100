#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>

class QSocketNotifier;

// Calls `woken` on the thread that made it, on a later turn of that thread's event loop,
// once any thread has called wake() or written to writeEnd(); wakes asked for before the
// call are answered by it, with the bytes written since the last call. The wake goes
// through a pipe that the event loop watches rather than through Qt's event queue: the
// waking thread only writes a byte, so that it shares nothing of Qt's with the woken
// thread, and a signal handler may wake it too. (ThreadSanitizer cannot see the locks of
// Debian's Qt, so a queued call handed across threads is reported against Qt's own
// memory; whatever the callback takes from the waking thread it takes under a lock of
// its own.)
class ThreadWake final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThreadWake)

public:
    explicit ThreadWake(std::function<void(const QByteArray &bytes)> woken, QObject *parent = nullptr);
    ~ThreadWake() override;

    // Any thread, but not racing the destructor; never blocks. Without a pipe (logged
    // when it is made) the wake is a queued call.
    void wake();
    // Whether the pipe could be made.
    bool isPiped() const { return m_writeEnd >= 0; }
    // The pipe's end that wakes, non-blocking, for a caller that may only write(2) to it
    // (a signal handler); -1 without a pipe. Closed by the destructor.
    int writeEnd() const { return m_writeEnd; }

private:
    void readPending();

    const std::function<void(const QByteArray &bytes)> m_woken;
    int m_readEnd = -1;
    int m_writeEnd = -1;
    QSocketNotifier *m_notifier = nullptr;
};
