#pragma once

#include <QHash>
#include <QObject>

#include <functional>

class QSocketNotifier;

// Watches any number of descriptors for data to read through one descriptor of the
// system's (epoll), so that the event loop polls one descriptor at every wake-up however
// many sockets there are, and a wake-up costs in proportion to the sockets that are
// ready. Main thread only. Where the system offers no such facility, instance() is null
// and each socket keeps a notifier of its own.
class ReceiveMultiplexer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReceiveMultiplexer)

public:
    // The main thread's multiplexer, made on first use as a child of the application
    // object; null without an application object, off the main thread, or when the
    // system offers none.
    static ReceiveMultiplexer *instance();
    ~ReceiveMultiplexer() override;

    // Calls `ready` on the main thread while `descriptor` has data to read, until
    // remove(). False when the descriptor cannot be watched.
    bool add(int descriptor, std::function<void()> ready);
    // Idempotent. After it, `ready` is not called again, even later in a wake-up that
    // found the descriptor ready.
    void remove(int descriptor);

    qsizetype watchedCount() const { return m_tagOfDescriptor.size(); }

private:
    explicit ReceiveMultiplexer(int pollDescriptor, QObject *parent);
    void dispatch();

    const int m_pollDescriptor;
    QSocketNotifier *m_notifier;
    // Each watch has a tag of its own, so that a descriptor number reused within one
    // wake-up never reaches the callback of the socket that had it before.
    QHash<quint64, std::function<void()>> m_readyByTag;
    QHash<int, quint64> m_tagOfDescriptor;
    quint64 m_nextTag = 1;
};
