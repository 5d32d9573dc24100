#include "engine/SendQueue.h"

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

bool SendQueue::enqueue(QueuedDatagram entry, Kind kind)
{
    std::lock_guard lock(m_mutex);
    if (kind == Kind::Request) {
        for (const Entry &waiting : m_entries) {
            if (waiting.kind == Kind::Request && waiting.datagram.socket == entry.socket
                && waiting.datagram.address == entry.address && waiting.datagram.data == entry.data)
                return false;
        }
    }
    if (kind == Kind::Request) {
        m_entries.push_back(Entry{std::move(entry), kind});
    } else {
        m_entries.insert(m_entries.begin() + m_aheadCount, Entry{std::move(entry), kind});
        ++m_aheadCount;
    }
    m_peak = std::max(m_peak, static_cast<qsizetype>(m_entries.size()));
    return true;
}

qsizetype SendQueue::size() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<qsizetype>(m_entries.size());
}

qsizetype SendQueue::peakSize() const
{
    std::lock_guard lock(m_mutex);
    return m_peak;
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
    Entry entry;
    {
        std::lock_guard lock(m_mutex);
        if (m_entries.empty())
            return;
        entry = std::move(m_entries.front());
        m_entries.pop_front();
        if (m_aheadCount > 0)
            --m_aheadCount;
    }
    logLine(LogLevel::Packet, u"unqueueing"_s);
    const QueuedDatagram &d = entry.datagram;
    if (!d.socket || d.data.isEmpty() || d.address.isEmpty())
        return;
    if (!d.socket->send(d.data, d.address, LifxMessage::lampPort))
        logLine(LogLevel::Ordinary,
                u"Error sending packet: %1"_s.arg(u"the socket refused the datagram to %1"_s.arg(d.address)));
}
