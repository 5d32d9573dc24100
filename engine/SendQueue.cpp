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
    std::lock_guard lock(m_mutex);
    if (m_running) {
        logLine(LogLevel::Error, u"attempt to start queue while already running!"_s);
        return;
    }
    m_running = true;
    m_stopRequested = false;
    m_thread = std::thread([this] { run(); });
}

void SendQueue::stop()
{
    std::thread thread;
    {
        std::lock_guard lock(m_mutex);
        if (!m_running)
            return;
        m_stopRequested = true;
        thread = std::move(m_thread);
    }
    m_wake.notify_all();
    if (thread.joinable())
        thread.join();
    std::lock_guard lock(m_mutex);
    m_running = false;
}

bool SendQueue::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_running && !m_stopRequested;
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

void SendQueue::resetPeak()
{
    std::lock_guard lock(m_mutex);
    m_peak = static_cast<qsizetype>(m_entries.size());
}

void SendQueue::run()
{
    ThreadName::set("glowmere-queue");
    std::unique_lock lock(m_mutex);
    while (!m_stopRequested) {
        lock.unlock();
        sendOne();
        lock.lock();
        m_wake.wait_for(lock, m_pacing, [this] { return m_stopRequested; });
    }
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
