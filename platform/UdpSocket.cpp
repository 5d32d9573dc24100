#include "platform/UdpSocket.h"

#include "foundation/Dispatch.h"
#include "foundation/Log.h"
#include "platform/LoopbackFence.h"
#include "platform/ReceiveMultiplexer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The largest datagram IPv4 can carry fits whole.
constexpr size_t kBufferSize = 65536;
// The kernel's receive buffer asked for: a burst of replies from many lamps at once
// (every lamp answering a broadcast) overflows the system's default size. The system
// grants at most its own ceiling (net.core.rmem_max on Linux).
constexpr int kKernelReceiveBufferBytes = 4 * 1024 * 1024;
// Datagrams read per wake-up before the event loop gets a turn again; the notifier
// fires again at once while more are waiting.
constexpr int kReadsPerWake = 256;

QString systemError(int error) { return qt_error_string(error); }

// Datagrams are copied out of it before they are delivered, so every socket read on a
// thread can share that thread's one buffer.
std::vector<char> &receiveBuffer()
{
    thread_local std::vector<char> buffer(kBufferSize);
    return buffer;
}

void closeDescriptor(int descriptor)
{
    while (::close(descriptor) < 0 && errno == EINTR) {
    }
}

} // namespace

std::shared_ptr<UdpSocket> UdpSocket::create() { return create(Options{}); }

std::shared_ptr<UdpSocket> UdpSocket::create(const Options &options)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        logLine(LogLevel::Error, u"udp: cannot make a socket without an application object to deliver on"_s);
        return nullptr;
    }
    bool isIPv4 = false;
    const quint32 bindIPv4 = options.bindAddress.toIPv4Address(&isIPv4);
    if (!isIPv4) {
        logLine(LogLevel::Error, u"udp: cannot bind to %1, not an IPv4 address"_s.arg(options.bindAddress.toString()));
        return nullptr;
    }

    const int descriptor = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        logLine(LogLevel::Error, u"udp: cannot make a socket: %1"_s.arg(systemError(errno)));
        return nullptr;
    }

    bool broadcast = false;
    if (options.broadcast) {
        const int on = 1;
        broadcast = ::setsockopt(descriptor, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
        if (!broadcast)
            logLine(LogLevel::Detailed, u"udp: cannot enable broadcast: %1"_s.arg(systemError(errno)));
    }

    const int wanted = kKernelReceiveBufferBytes;
    if (::setsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &wanted, sizeof wanted) != 0)
        logLine(LogLevel::Detailed, u"udp: cannot raise the receive buffer: %1"_s.arg(systemError(errno)));

    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(bindIPv4);
    local.sin_port = htons(options.bindPort);
    if (::bind(descriptor, reinterpret_cast<const sockaddr *>(&local), sizeof local) < 0) {
        const int error = errno;
        closeDescriptor(descriptor);
        logLine(LogLevel::Error, u"udp: cannot bind to %1:%2: %3"_s.arg(options.bindAddress.toString())
                                     .arg(options.bindPort)
                                     .arg(systemError(error)));
        return nullptr;
    }
    socklen_t length = sizeof local;
    if (::getsockname(descriptor, reinterpret_cast<sockaddr *>(&local), &length) < 0) {
        const int error = errno;
        closeDescriptor(descriptor);
        logLine(LogLevel::Error, u"udp: cannot read the local port: %1"_s.arg(systemError(error)));
        return nullptr;
    }

    std::shared_ptr<UdpSocket> socket(new UdpSocket(descriptor, ntohs(local.sin_port), broadcast), &UdpSocket::dispose);
    if (Dispatch::isMainThread()) {
        socket->startReceiving();
    } else {
        // The object is handed to the main thread, which sets up the notifier on its next
        // turn; until then arriving datagrams queue in the kernel. Should the socket be
        // deleted first, the queued call goes with it.
        socket->moveToThread(app->thread());
        UdpSocket *raw = socket.get();
        QMetaObject::invokeMethod(raw, [raw] { raw->startReceiving(); }, Qt::QueuedConnection);
    }
    return socket;
}

UdpSocket::UdpSocket(int descriptor, quint16 localPort, bool broadcast)
    : m_descriptor(descriptor), m_localPort(localPort), m_broadcast(broadcast)
{
}

UdpSocket::~UdpSocket()
{
    m_closed.store(true);
    release();
}

void UdpSocket::dispose(UdpSocket *socket)
{
    const bool onMain = Dispatch::isMainThread();
    if (!QCoreApplication::instance() || (onMain && socket->m_deliveries == 0)) {
        delete socket;
        return;
    }
    // Let go on another thread, or from a slot of the socket's own signal: stop it now
    // and delete it on the main thread once the current delivery is over. Should the
    // application go first, the queued call's destruction still deletes the socket.
    socket->close();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [owned = std::unique_ptr<UdpSocket>(socket)]() mutable { owned.reset(); },
        Qt::QueuedConnection);
}

void UdpSocket::startReceiving()
{
    if (m_closed.load() || m_notifier || m_multiplexer)
        return;
    if (ReceiveMultiplexer *multiplexer = ReceiveMultiplexer::instance()) {
        if (multiplexer->add(m_descriptor, [this] { readPending(); })) {
            m_multiplexer = multiplexer;
            return;
        }
    }
    m_notifier = new QSocketNotifier(m_descriptor, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UdpSocket::readPending);
}

void UdpSocket::readPending()
{
    const QPointer<UdpSocket> alive(this);
    std::vector<char> &buffer = receiveBuffer();
    for (int read = 0; read < kReadsPerWake; ++read) {
        if (m_closed.load()) {
            release();
            return;
        }
        sockaddr_in from{};
        socklen_t length = sizeof from;
        // MSG_TRUNC makes the call report the datagram's real size, so a datagram too
        // big for the buffer is noticed rather than passed on as if whole.
        const ssize_t size = ::recvfrom(m_descriptor, buffer.data(), buffer.size(), MSG_TRUNC,
                                        reinterpret_cast<sockaddr *>(&from), &length);
        if (size < 0) {
            const int error = errno;
            if (error == EINTR)
                continue;
            if (error != EAGAIN && error != EWOULDBLOCK)
                logLine(LogLevel::Detailed, u"udp: receiving on port %1 failed: %2"_s.arg(m_localPort).arg(systemError(error)));
            return;
        }
        qsizetype kept = size;
        if (static_cast<size_t>(size) > buffer.size()) {
            logLine(LogLevel::Detailed, u"udp: a datagram of %1 bytes was cut to %2"_s.arg(size).arg(buffer.size()));
            kept = static_cast<qsizetype>(buffer.size());
        }
        const QByteArray datagram(buffer.data(), kept);
        const QHostAddress sender(ntohl(from.sin_addr.s_addr));
        ++m_deliveries;
        Q_EMIT datagramReceived(datagram, sender, ntohs(from.sin_port));
        if (!alive)
            return;
        --m_deliveries;
    }
}

void UdpSocket::release()
{
    // The notifier is switched off rather than deleted: this may run inside its own
    // activation. It goes with the socket object.
    if (m_notifier)
        m_notifier->setEnabled(false);
    const std::lock_guard lock(m_descriptorMutex);
    if (m_multiplexer && m_descriptor >= 0)
        m_multiplexer->remove(m_descriptor);
    m_multiplexer.clear();
    if (m_descriptor >= 0) {
        closeDescriptor(m_descriptor);
        m_descriptor = -1;
    }
}

void UdpSocket::close()
{
    if (m_closed.exchange(true))
        return;
    if (Dispatch::isMainThread())
        release();
    else
        QMetaObject::invokeMethod(this, [this] { release(); }, Qt::QueuedConnection);
}

int UdpSocket::kernelReceiveBufferBytes() const
{
    const std::lock_guard lock(m_descriptorMutex);
    int size = 0;
    socklen_t length = sizeof size;
    if (m_descriptor < 0 || ::getsockopt(m_descriptor, SOL_SOCKET, SO_RCVBUF, &size, &length) != 0)
        return 0;
    return size;
}

int UdpSocket::nativeDescriptor() const
{
    const std::lock_guard lock(m_descriptorMutex);
    return m_descriptor;
}

bool UdpSocket::send(const QByteArray &datagram, const QString &address, quint16 port)
{
    // Only the four-part dotted form: shorthands such as "192.168.1" would name a
    // different host than the one meant, and names are not looked up.
    in_addr parsed{};
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &parsed) != 1) {
        logLine(LogLevel::Detailed, u"udp: cannot send to \"%1\", not an IPv4 address"_s.arg(address));
        return false;
    }
    return send(datagram, QHostAddress(ntohl(parsed.s_addr)), port);
}

bool UdpSocket::send(const QByteArray &datagram, const QHostAddress &address, quint16 port)
{
    // The fence comes first: a refused destination never reaches the system.
    if (!LoopbackFence::permits(address))
        return false;
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    if (!isIPv4) {
        logLine(LogLevel::Detailed, u"udp: cannot send to %1, not an IPv4 address"_s.arg(address.toString()));
        return false;
    }
    if (m_closed.load()) {
        logLine(LogLevel::Detailed, u"udp: not sending to %1 from a closed socket"_s.arg(address.toString()));
        return false;
    }

    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_addr.s_addr = htonl(ipv4);
    destination.sin_port = htons(port);

    const std::lock_guard lock(m_descriptorMutex);
    if (m_descriptor < 0)
        return false;
    for (;;) {
        const ssize_t sent = ::sendto(m_descriptor, datagram.constData(), static_cast<size_t>(datagram.size()),
                                      MSG_NOSIGNAL, reinterpret_cast<const sockaddr *>(&destination), sizeof destination);
        if (sent >= 0)
            return true;
        const int error = errno;
        if (error == EINTR)
            continue;
        logLine(LogLevel::Detailed, u"udp: sending %1 bytes to %2:%3 failed: %4"_s.arg(datagram.size())
                                        .arg(address.toString())
                                        .arg(port)
                                        .arg(systemError(error)));
        return false;
    }
}
