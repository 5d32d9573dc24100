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

SendQueue::PollKey SendQueue::pollKey(const QueuedDatagram &datagram)
{
    const quint16 type = datagram.data.size() >= LifxMessage::headerSize ? LifxFrame::u16(datagram.data, 32) : 0;
    return {type, datagram.address};
}

bool SendQueue::enqueue(QueuedDatagram entry, Kind kind)
{
    std::lock_guard lock(m_mutex);
    const bool poll = kind == Kind::StatePoll || kind == Kind::SlowPoll;
    if (poll || kind == Kind::FirstRequest) {
        const PollKey key = pollKey(entry);
        const auto waiting = m_waitingPolls.find(key);
        if (waiting != m_waitingPolls.end() && poll) {
            *waiting->entry = std::move(entry);
            if (kind == Kind::StatePoll && waiting->lane == Slow) {
                m_lanes[State].splice(m_lanes[State].end(), m_lanes[Slow], waiting->entry);
                waiting->lane = State;
            }
            return false;
        }
        if (waiting != m_waitingPolls.end()) {
            // The first request goes ahead in place of the waiting poll.
            m_lanes[waiting->lane].erase(waiting->entry);
            m_waitingPolls.erase(waiting);
            --m_size;
        }
        if (poll) {
            const Lane lane = kind == Kind::StatePoll ? State : Slow;
            m_lanes[lane].push_back(std::move(entry));
            m_waitingPolls.insert(key, Waiting{lane, std::prev(m_lanes[lane].end())});
        }
    }
    if (!poll)
        m_lanes[Ahead].push_back(std::move(entry));
    ++m_size;
    m_peak = std::max(m_peak, m_size);
    return true;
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
    Lane lane = Ahead;
    if (m_lanes[Ahead].empty()) {
        const bool stateWaits = !m_lanes[State].empty();
        const bool slowWaits = !m_lanes[Slow].empty();
        if (!stateWaits && !slowWaits)
            return std::nullopt;
        if (stateWaits && (!slowWaits || m_stateRun < statePollsPerSlowPoll)) {
            lane = State;
            m_stateRun = slowWaits ? m_stateRun + 1 : 0;
        } else {
            lane = Slow;
            m_stateRun = 0;
        }
    }
    Entries &entries = m_lanes[lane];
    QueuedDatagram taken = std::move(entries.front());
    entries.pop_front();
    if (lane != Ahead)
        m_waitingPolls.remove(pollKey(taken));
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
    const std::optional<QueuedDatagram> entry = takeNext();
    if (!entry)
        return;
    logLine(LogLevel::Packet, u"unqueueing"_s);
    const QueuedDatagram &d = *entry;
    if (!d.socket || d.data.isEmpty() || d.address.isEmpty())
        return;
    if (!d.socket->send(d.data, d.address, LifxMessage::lampPort))
        logLine(LogLevel::Ordinary,
                u"Error sending packet: %1"_s.arg(u"the socket refused the datagram to %1"_s.arg(d.address)));
}
