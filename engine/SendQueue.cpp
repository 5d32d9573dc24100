/*
 * Paces datagrams out through one thread: enqueue() files an entry in the ahead deque or a poll
 * lane, and run() takes one with takeNext(), sends it and sleeps for the interval. m_waitingPolls
 * finds a waiting poll by message type and address and holds an iterator into its lane, so a
 * change to a lane has to update that index and m_size under the same lock. Sockets that leave the
 * queue pass through letGo(), which may take the lock itself and so must be called after it is
 * released.
 */
#include "engine/SendQueue.h"

#include "engine/LifxFrame.h"
#include "engine/LifxMessage.h"
#include "engine/ThreadName.h"
#include "foundation/Log.h"
#include "platform/UdpSocket.h"

using namespace Qt::StringLiterals;

SendQueue::SendQueue(std::chrono::milliseconds pacing) : m_pacing(pacing) {}

SendQueue::~SendQueue()
{
    stop();
}

void SendQueue::start()
{
    if (!m_thread.start([this] { run(); }))
        logLine(LogLevel::Error, u"attempt to start queue while already running!"_s);
}

void SendQueue::stop()
{
    m_thread.stop();
}

bool SendQueue::isRunning() const
{
    return m_thread.isRunning();
}

// The type is the 16-bit field at byte 32; a datagram shorter than a header gets type 0, so such
// polls to one address share a key.
SendQueue::PollKey SendQueue::pollKey(const QueuedDatagram &datagram)
{
    const quint16 type = datagram.data.size() >= LifxMessage::headerSize ? LifxFrame::u16(datagram.data, 32) : 0;
    return {type, datagram.address};
}

bool SendQueue::enqueue(QueuedDatagram entry, Kind kind)
{
    std::shared_ptr<UdpSocket> putAside;
    bool placed = false;
    {
        std::lock_guard lock(m_mutex);
        placed = place(std::move(entry), kind, putAside);
    }
    letGo(std::move(putAside));
    return placed;
}

bool SendQueue::place(QueuedDatagram entry, Kind kind, std::shared_ptr<UdpSocket> &putAside)
{
    const bool poll = kind == Kind::StatePoll || kind == Kind::SlowPoll;
    if (poll || kind == Kind::FirstRequest) {
        const PollKey key = pollKey(entry);
        const auto waiting = m_waitingPolls.find(key);
        if (waiting != m_waitingPolls.end() && poll) {
            // The waiting entry stays as it is, with the socket it was made with.
            if (kind == Kind::StatePoll && waiting->lane == Slow) {
                // Moving the node keeps its turn, so the poll is ranked among the state polls by
                // its own age. The stored iterator must be renewed from the insertion.
                auto node = m_polls[Slow].extract(waiting->entry);
                waiting->entry = m_polls[State].insert(std::move(node)).position;
                waiting->lane = State;
            }
            putAside = std::move(entry.socket);
            return false;
        }
        if (waiting != m_waitingPolls.end()) {
            // The first request goes ahead in place of the waiting poll.
            putAside = std::move(waiting->entry->second.socket);
            m_polls[waiting->lane].erase(waiting->entry);
            m_waitingPolls.erase(waiting);
            // Balanced by the increment below: a first request that replaces a poll leaves the
            // size unchanged.
            --m_size;
        }
        if (poll) {
            const Lane lane = kind == Kind::StatePoll ? State : Slow;
            // Turns sort by last send, then by arrival: a key last sent as number 4 goes before
            // one sent as number 7, and a key never sent has 0 and goes before both. The arrival
            // number makes each turn unique, so the emplace below always inserts.
            const PollTurn turn{m_lastSent.value(key, 0), ++m_arrivals};
            const auto placed = m_polls[lane].emplace(turn, std::move(entry)).first;
            m_waitingPolls.insert(key, Waiting{lane, placed});
        }
    }
    if (!poll)
        m_ahead.push_back(std::move(entry));
    ++m_size;
    m_peak = std::max(m_peak, m_size);
    return true;
}

std::vector<std::shared_ptr<UdpSocket>>
SendQueue::replaceSockets(const QHash<const UdpSocket *, std::shared_ptr<UdpSocket>> &replacements)
{
    std::vector<std::shared_ptr<UdpSocket>> replaced;
    if (replacements.isEmpty())
        return replaced;
    std::lock_guard lock(m_mutex);
    const auto replace = [&](QueuedDatagram &entry) {
        const auto found = replacements.constFind(entry.socket.get());
        if (found == replacements.cend())
            return;
        // Only the socket changes, so turns and index stay valid. Keeping the old handle in the
        // result prevents its last reference from being dropped under the lock.
        replaced.push_back(std::exchange(entry.socket, *found));
    };
    for (QueuedDatagram &entry : m_ahead)
        replace(entry);
    for (Polls &lane : m_polls)
        for (auto &[turn, entry] : lane)
            replace(entry);
    return replaced;
}

void SendQueue::setStatePollsPerSlowPoll(int count)
{
    std::lock_guard lock(m_mutex);
    m_statePollsPerSlowPoll = std::max(1, count);
}

qsizetype SendQueue::size() const
{
    std::lock_guard lock(m_mutex);
    return m_size;
}

qsizetype SendQueue::peakSize() const
{
    std::lock_guard lock(m_mutex);
    return m_peak;
}

std::optional<QueuedDatagram> SendQueue::takeNext()
{
    std::lock_guard lock(m_mutex);
    QueuedDatagram taken;
    if (!m_ahead.empty()) {
        taken = std::move(m_ahead.front());
        m_ahead.pop_front();
    } else {
        const bool stateWaits = !m_polls[State].empty();
        const bool slowWaits = !m_polls[Slow].empty();
        if (!stateWaits && !slowWaits)
            return std::nullopt;
        Lane lane = Slow;
        // With a limit of 3 and both lanes waiting, m_stateRun climbs from 0 to 3 over three state
        // polls; the test then fails, one slow poll goes out and the run restarts at 0. While no
        // slow poll waits the run is held at 0, so state polls sent alone do not count.
        if (stateWaits && (!slowWaits || m_stateRun < m_statePollsPerSlowPoll)) {
            lane = State;
            m_stateRun = slowWaits ? m_stateRun + 1 : 0;
        } else {
            m_stateRun = 0;
        }
        const auto first = m_polls[lane].begin();
        taken = std::move(first->second);
        m_polls[lane].erase(first);
        // From here on, a poll with the same key is queued as a new entry instead of being merged.
        m_waitingPolls.remove(pollKey(taken));
    }
    // A first request counts as that poll's turn too.
    m_lastSent.insert(pollKey(taken), ++m_sends);
    --m_size;
    return taken;
}

void SendQueue::run()
{
    ThreadName::set("glowmere-queue");
    do
        sendOne();
    while (m_thread.sleepFor(m_pacing));
}

void SendQueue::sendOne()
{
    std::optional<QueuedDatagram> entry = takeNext();
    if (!entry)
        return;
    logLine(LogLevel::Packet, u"unqueueing"_s);
    const QueuedDatagram &d = *entry;
    if (d.socket && !d.data.isEmpty() && !d.address.isEmpty() &&
        !d.socket->send(d.data, d.address, LifxMessage::lampPort))
        logLine(LogLevel::Ordinary,
                u"Error sending packet: %1"_s.arg(u"the socket refused the datagram to %1"_s.arg(d.address)));
    letGo(std::move(entry->socket));
}

void SendQueue::letGo(std::shared_ptr<UdpSocket> socket)
{
    if (!socket || std::this_thread::get_id() == m_makingThread)
        return; // here, on the making thread, it is let go of on return
    std::lock_guard lock(m_mutex);
    m_handedBack.push_back(std::move(socket));
    // One wake serves all sockets handed back until releaseHandedBack() clears the flag under this
    // lock.
    if (!std::exchange(m_wakeAsked, true))
        m_wake.wake();
}

void SendQueue::releaseHandedBack()
{
    std::vector<std::shared_ptr<UdpSocket>> released; // let go of once the lock is released
    std::lock_guard lock(m_mutex);
    released.swap(m_handedBack);
    m_wakeAsked = false;
}
