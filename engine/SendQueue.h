#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include "engine/StoppableThread.h"
#include "platform/ThreadWake.h"

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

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
// datagram per pacing interval (0.1 s) and sleeps the interval whether or not it sent
// anything.
//
// Entries wait in three lanes:
// - commands and a newly found lamp's first request, served before anything else;
// - state polls (a lamp's colour and power, its zones, and the search for lamps not
//   found yet), which keep the lamps' state fresh;
// - slow polls (groups, locations, versions, tags, and service requests to lamps
//   already found), which change seldom.
// While both poll lanes hold entries, a slow poll goes out after every so many state
// polls (setStatePollsPerSlowPoll()), so slow data keeps arriving for every lamp however
// many lamps there are. Commands go first in, first out; within a poll lane the poll
// whose kind and address went out longest ago goes first (one never sent before all
// others, in the order they came), so that every lamp is asked in turn, as evenly as the
// pacing allows.
//
// The queue stays bounded however far the polling runs ahead of it: a poll of a kind
// (message type) to an address that still waits is not queued again; the waiting entry
// keeps its datagram, its socket and its place (or moves up to the state lane). Commands are never merged. A first request takes the place of a waiting poll
// of its kind to that address. So polls waiting never outnumber the poll kinds times
// the addresses polled.
//
// Sockets are let go of only on the thread that made the queue, where its owner makes
// them: a socket that another thread is done with (the sending thread once it has sent,
// a thread whose poll was merged into one waiting) is handed back to the making thread,
// which lets go of it on its next turn. So a socket is never closed or deleted on the
// sending thread.
//
// Thread-safe. The thread starts with start() and is stopped and joined by stop() or the
// destructor.
class SendQueue final
{
public:
    enum class Kind {
        Command,      // sets something on a lamp: never merged, ahead of every poll
        FirstRequest, // a newly found lamp's first request: ahead of every poll
        StatePoll,    // merged; ahead of the slow polls
        SlowPoll,     // merged; a share of the slots while state polls wait
    };

    static constexpr int defaultStatePollsPerSlowPoll = 3;

    explicit SendQueue(std::chrono::milliseconds pacing = std::chrono::milliseconds(100));
    ~SendQueue();
    SendQueue(const SendQueue &) = delete;
    SendQueue &operator=(const SendQueue &) = delete;

    // Starts the sending thread; a second start only logs.
    void start();
    // Stops and joins the thread; entries still waiting stay queued. Idempotent.
    void stop();
    bool isRunning() const;

    // Queues an entry. Returns whether it became a new entry: false when a poll was
    // merged into one already waiting.
    bool enqueue(QueuedDatagram entry, Kind kind);

    // Every waiting entry that holds one of the old sockets takes its replacement, so
    // that a socket that was replaced stays open no longer than its user. Returns the
    // handles the entries held, for the caller to let go of on its own thread (where it
    // made them) rather than under the queue's lock.
    std::vector<std::shared_ptr<UdpSocket>>
    replaceSockets(const QHash<const UdpSocket *, std::shared_ptr<UdpSocket>> &replacements);

    // How many state polls go out for each slow poll while both wait; at least 1.
    void setStatePollsPerSlowPoll(int count);

    // Takes the entry whose turn it is, as the sending thread does; nothing when none
    // waits.
    std::optional<QueuedDatagram> takeNext();

    qsizetype size() const;
    // The greatest length the queue has had since construction.
    qsizetype peakSize() const;

private:
    enum Lane { State, Slow, PollLaneCount };
    // A poll's message type and destination address.
    using PollKey = std::pair<quint16, QString>;
    // When a poll's kind and address last went out (0: never), then when it came.
    using PollTurn = std::pair<quint64, quint64>;
    using Polls = std::map<PollTurn, QueuedDatagram>;
    struct Waiting {
        Lane lane;
        Polls::iterator entry;
    };

    static PollKey pollKey(const QueuedDatagram &datagram);
    // Under the lock: enqueue() but for the socket of an entry not kept (a merged poll, or
    // the poll a first request replaces), which goes to `putAside`.
    bool place(QueuedDatagram entry, Kind kind, std::shared_ptr<UdpSocket> &putAside);
    // Lets go of a socket the queue is done with: at once on the making thread, else by
    // handing it back. Never under the lock.
    void letGo(std::shared_ptr<UdpSocket> socket);
    // On the making thread: lets go of the sockets handed back.
    void releaseHandedBack();
    void run();
    void sendOne();

    const std::chrono::milliseconds m_pacing;
    const std::thread::id m_makingThread = std::this_thread::get_id();
    ThreadWake m_wake{[this](const QByteArray &) { releaseHandedBack(); }}; // on the making thread
    mutable std::mutex m_mutex; // guards everything below
    std::deque<QueuedDatagram> m_ahead; // commands and first requests
    Polls m_polls[PollLaneCount];
    QHash<PollKey, Waiting> m_waitingPolls;
    // Bounded as the waiting polls are, by the kinds times the addresses ever polled.
    QHash<PollKey, quint64> m_lastSent;
    quint64 m_arrivals = 0;
    quint64 m_sends = 0;
    qsizetype m_size = 0;
    qsizetype m_peak = 0;
    int m_statePollsPerSlowPoll = defaultStatePollsPerSlowPoll;
    int m_stateRun = 0; // state polls sent in a row while slow polls waited
    // Handed back through the lock, which the thread checker sees; the making thread is
    // woken through m_wake, not through Qt's event queue, whose lock it cannot see.
    std::vector<std::shared_ptr<UdpSocket>> m_handedBack;
    bool m_wakeAsked = false; // m_wake is to call releaseHandedBack()
    StoppableThread m_thread;
};
