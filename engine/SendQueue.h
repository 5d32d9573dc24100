#pragma once

#include <QByteArray>
#include <QString>

#include "engine/StoppableThread.h"

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>

class UdpSocket;

// One entry of the send queue: the socket to send from, the destination IPv4 address
// and the complete datagram. The destination port is always the lamps' port. An entry
// without a socket (the broadcast socket had been dropped when it was queued) is
// discarded unsent when its turn comes.
struct QueuedDatagram {
    std::shared_ptr<UdpSocket> socket;
    QString address;
    QByteArray data;
};

// The engine's rate limit on requests: a thread of its own sends at most one queued
// datagram per pacing interval (0.1 s), oldest first, and sleeps the interval whether or
// not it sent anything.
//
// The queue stays bounded however far the polling runs ahead of it: a request that is
// identical to one still waiting (same socket, same destination, same bytes) is not
// queued a second time. Entries that set something on a lamp are never merged.
//
// Polling must not hold up what a person or a newly found lamp is waiting for: commands
// and a new lamp's first request go ahead of every waiting poll request, behind the
// commands and first requests queued before them. Within each kind the order is first
// in, first out.
//
// Thread-safe. The thread starts with start() and is stopped and joined by stop() or the
// destructor.
class SendQueue final
{
public:
    enum class Kind {
        Request,      // a poll: merged with an identical waiting request, queued at the back
        Command,      // sets something on a lamp: never merged, ahead of the waiting polls
        FirstRequest, // a newly found lamp's first request: ahead of the waiting polls
    };

    explicit SendQueue(std::chrono::milliseconds pacing = std::chrono::milliseconds(100));
    ~SendQueue();
    SendQueue(const SendQueue &) = delete;
    SendQueue &operator=(const SendQueue &) = delete;

    // Starts the sending thread; a second start only logs.
    void start();
    // Stops and joins the thread; entries still waiting stay queued. Idempotent.
    void stop();
    bool isRunning() const;

    // Appends an entry. A Request equal to one already waiting is not added; returns
    // whether the entry was added.
    bool enqueue(QueuedDatagram entry, Kind kind);

    qsizetype size() const;
    // The greatest length the queue has had since construction.
    qsizetype peakSize() const;

private:
    struct Entry {
        QueuedDatagram datagram;
        Kind kind;
    };

    void run();
    void sendOne();

    const std::chrono::milliseconds m_pacing;
    mutable std::mutex m_mutex; // guards the entries
    std::deque<Entry> m_entries;
    qsizetype m_aheadCount = 0; // the leading entries that went ahead of the polls
    qsizetype m_peak = 0;
    StoppableThread m_thread;
};
