#pragma once

#include <QObject>

class ThreadWake;

// Turns SIGTERM and SIGINT into a signal on the main thread, so that a request to end
// the process from outside runs the same orderly shutdown as the Quit menu item. The
// handler only writes the signal number into the pipe of a ThreadWake (the self-pipe
// idiom), which the event loop watches. One watcher per process: a second start()
// while one is active fails.
class TerminationSignals final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TerminationSignals)

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    // Puts the former dispositions back and closes the pipe.
    ~TerminationSignals() override;

    // Installs the handlers. False, with a log line, when the pipe or a handler
    // cannot be set up; the default dispositions stay in place then.
    bool start();
    bool isActive() const;

Q_SIGNALS:
    // On the main thread, once per delivered signal.
    void terminationRequested(int signalNumber);

private:
    ThreadWake *m_wake = nullptr;
};
