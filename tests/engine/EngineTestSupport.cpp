/*
 * Lets engine tests see from outside what the engine does: the delegate calls it makes, the text
 * that goes to standard error and the datagrams that reach a lamp's address. The recorder and the
 * capture can be written from other threads and guard their contents with a mutex. The listener
 * has no lock: its handler runs as the event loop delivers datagrams, so a test must keep that
 * loop turning, as settle does, before it looks at what arrived.
 */
#include "tests/engine/EngineTestSupport.h"

#include "engine/LifxFrame.h"
#include "engine/LifxMessage.h"
#include "foundation/Dispatch.h"
#include "platform/UdpSocket.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTest>

#include <sys/ioctl.h>
#include <unistd.h>

QStringList RecordingDelegate::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

QStringList RecordingDelegate::offMainCalls() const
{
    std::lock_guard lock(m_mutex);
    return m_offMain;
}

void RecordingDelegate::clear()
{
    std::lock_guard lock(m_mutex);
    m_calls.clear();
    m_offMain.clear();
}

void RecordingDelegate::record(const QString &call)
{
    std::lock_guard lock(m_mutex);
    m_calls.append(call);
    if (!Dispatch::isMainThread())
        m_offMain.append(call);
}

StderrCapture::StderrCapture()
{
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    // Descriptor 2 becomes the pipe's one writer, because the extra copy is closed at once;
    // otherwise the reader would never see an end and the destructor's join would hang.
    m_saved = ::dup(STDERR_FILENO);
    ::dup2(fds[1], STDERR_FILENO);
    ::close(fds[1]);
    m_read = fds[0];
    m_reader = std::thread([this] {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_read, buffer, sizeof buffer);
            if (n <= 0)
                return;
            std::lock_guard lock(m_mutex);
            m_text.append(buffer, n);
        }
    });
}

StderrCapture::~StderrCapture()
{
    if (m_saved < 0)
        return;
    ::dup2(m_saved, STDERR_FILENO); // closes the pipe's last writer: the reader sees its end
    ::close(m_saved);
    // The join comes before m_read is closed and before m_text is used without the lock.
    m_reader.join();
    ::close(m_read);
    // Show what was captured, so a failing test still has its log.
    (void)!::write(STDERR_FILENO, m_text.constData(), static_cast<size_t>(m_text.size()));
}

QStringList StderrCapture::lines()
{
    // Every line written so far is in the pipe; wait until the reader has taken it all.
    for (int i = 0; i < 1000; ++i) {
        int pending = 0;
        if (::ioctl(m_read, FIONREAD, &pending) != 0 || pending == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // An empty pipe says only that read took the bytes; this pause gives the reader time to append
    // them.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::lock_guard lock(m_mutex);
    return QString::fromUtf8(m_text).split(u'\n', Qt::SkipEmptyParts);
}

PortListener::PortListener(const QString &address)
    : m_address(address)
{
    UdpSocket::Options options;
    options.bindAddress = QHostAddress(address);
    options.bindPort = LifxMessage::lampPort;
    m_socket = UdpSocket::create(options);
    if (!m_socket)
        return;
    QObject::connect(m_socket.get(), &UdpSocket::datagramReceived, m_socket.get(),
                     [this](const QByteArray &data, const QHostAddress &, quint16 port) {
                         // Without the emptiness test, an empty datagram would match the cleared
                         // marker and go unrecorded.
                         if (!m_awaitedMarker.isEmpty() && data == m_awaitedMarker) {
                             m_awaitedMarker.clear();
                             return;
                         }
                         m_received.append(Datagram{data, port, QDateTime::currentMSecsSinceEpoch()});
                     });
}

PortListener::~PortListener()
{
    if (m_socket)
        m_socket->close();
}

bool PortListener::isBound() const
{
    return m_socket != nullptr;
}

bool PortListener::settle()
{
    if (!m_socket)
        return false;
    if (!m_markerSocket) {
        UdpSocket::Options options;
        options.bindAddress = QHostAddress(QHostAddress::LocalHost);
        m_markerSocket = UdpSocket::create(options);
        if (!m_markerSocket)
            return false;
    }
    // The running number keeps a late marker from a timed-out call from ending a later wait.
    m_awaitedMarker = QByteArrayLiteral("settled ") + QByteArray::number(++m_markers);
    if (!m_markerSocket->send(m_awaitedMarker, m_address, LifxMessage::lampPort))
        return false;
    return QTest::qWaitFor([this] { return m_awaitedMarker.isEmpty(); }, 5000);
}

QList<quint16> PortListener::typesReceived() const
{
    QList<quint16> types;
    // A datagram too short for a header counts as type 0, so the list still matches the received
    // datagrams one for one.
    for (const Datagram &d : m_received)
        types.append(d.data.size() >= 36 ? LifxFrame::u16(d.data, 32) : 0);
    return types;
}

QByteArray replyDatagram(quint16 type, const QByteArray &target, const QByteArray &payload)
{
    QByteArray datagram = LifxFrame::frame(type, LifxMessage::headerSize + static_cast<int>(payload.size()), false,
                                           false, target);
    // Overwrites as many bytes as the payload has, which is why the size given to frame already
    // counts them.
    datagram.replace(LifxMessage::headerSize, payload.size(), payload);
    return datagram;
}
