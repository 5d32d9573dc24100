/*
 * Gathers many descriptors behind one epoll descriptor that a single QSocketNotifier watches.
 * add() gives each watch a fresh tag and stores its callback under it; dispatch() asks epoll for
 * the ready tags and runs their callbacks. instance() creates the object on first use; outside
 * Linux it returns null and add() refuses.
 */
#include "platform/ReceiveMultiplexer.h"

#include "foundation/Dispatch.h"
#include "foundation/Log.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <unistd.h>

#ifdef __linux__
#include <sys/epoll.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// Ready descriptors taken per wake-up; the poll descriptor stays readable while more
// are ready, so the notifier fires again at once.
constexpr int kEventsPerWake = 64;

// The QPointer turns null when the application object deletes its child, so a later application
// object gets a new instance.
QPointer<ReceiveMultiplexer> &mainThreadInstance()
{
    static QPointer<ReceiveMultiplexer> instance;
    return instance;
}

} // namespace

ReceiveMultiplexer *ReceiveMultiplexer::instance()
{
#ifdef __linux__
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || !Dispatch::isMainThread())
        return nullptr;
    QPointer<ReceiveMultiplexer> &instance = mainThreadInstance();
    if (!instance) {
        const int descriptor = ::epoll_create1(EPOLL_CLOEXEC);
        if (descriptor < 0) {
            logLine(LogLevel::Detailed, u"udp: no epoll descriptor (%1); each socket is watched on its own"_s.arg(
                                            qt_error_string(errno)));
            return nullptr;
        }
        instance = new ReceiveMultiplexer(descriptor, app);
    }
    return instance;
#else
    return nullptr;
#endif
}

ReceiveMultiplexer::ReceiveMultiplexer(int pollDescriptor, QObject *parent)
    : QObject(parent), m_pollDescriptor(pollDescriptor),
      m_notifier(new QSocketNotifier(pollDescriptor, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &ReceiveMultiplexer::dispatch);
}

ReceiveMultiplexer::~ReceiveMultiplexer()
{
    // The notifier is a child and outlives this destructor's body, so it must stop watching before
    // the descriptor is closed.
    m_notifier->setEnabled(false);
    ::close(m_pollDescriptor);
}

bool ReceiveMultiplexer::add(int descriptor, std::function<void()> ready)
{
#ifdef __linux__
    if (descriptor < 0 || m_tagOfDescriptor.contains(descriptor))
        return false;
    // Tags are not reused: if descriptor 9 is removed under tag 4 and added again under tag 5, an
    // event already fetched for tag 4 finds no callback.
    const quint64 tag = m_nextTag++;
    epoll_event event{};
    // Without EPOLLET the watch is level-triggered: a callback that leaves data unread is called
    // again at a later wake-up.
    event.events = EPOLLIN;
    event.data.u64 = tag;
    if (::epoll_ctl(m_pollDescriptor, EPOLL_CTL_ADD, descriptor, &event) < 0) {
        logLine(LogLevel::Detailed, u"udp: cannot watch descriptor %1: %2"_s.arg(descriptor).arg(qt_error_string(errno)));
        return false;
    }
    m_tagOfDescriptor.insert(descriptor, tag);
    m_readyByTag.insert(tag, std::move(ready));
    return true;
#else
    Q_UNUSED(descriptor);
    Q_UNUSED(ready);
    return false;
#endif
}

void ReceiveMultiplexer::remove(int descriptor)
{
#ifdef __linux__
    const auto found = m_tagOfDescriptor.constFind(descriptor);
    if (found == m_tagOfDescriptor.cend())
        return;
    // The tag is read through the iterator, so this comes before the erase.
    m_readyByTag.remove(*found);
    m_tagOfDescriptor.erase(found);
    ::epoll_ctl(m_pollDescriptor, EPOLL_CTL_DEL, descriptor, nullptr);
#else
    Q_UNUSED(descriptor);
#endif
}

void ReceiveMultiplexer::dispatch()
{
#ifdef __linux__
    epoll_event events[kEventsPerWake];
    int count = 0;
    do
        count = ::epoll_wait(m_pollDescriptor, events, kEventsPerWake, 0);
    while (count < 0 && errno == EINTR);
    const QPointer<ReceiveMultiplexer> alive(this);
    for (int i = 0; i < count; ++i) {
        // A callback may remove any watch, its own included, or run an event loop: each
        // is looked up afresh, and a copy runs.
        const auto found = m_readyByTag.constFind(events[i].data.u64);
        if (found == m_readyByTag.cend())
            continue;
        const std::function<void()> ready = *found;
        ready();
        // A callback may have destroyed the multiplexer, and m_readyByTag with it.
        if (!alive)
            return;
    }
#endif
}
