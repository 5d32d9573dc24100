#pragma once

#include <QHostAddress>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>
#include <mutex>

class QSocketNotifier;
class ReceiveMultiplexer;

// A POSIX datagram socket on a system-chosen local port (bound to 0.0.0.0:0 unless told
// otherwise). Sends go out from whatever thread calls send(); received datagrams are
// delivered on the main thread. The kernel's receive buffer is raised, so that a burst of
// replies is not lost; on Linux every socket is watched through the one multiplexer, so
// that many sockets do not slow the event loop, and all share one read buffer. Sockets are shared: the last holder to let go may be any
// thread, and the object is then closed at once and deleted on the main thread.
class UdpSocket final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UdpSocket)

public:
    struct Options
    {
        bool broadcast = false;
        QHostAddress bindAddress = QHostAddress::AnyIPv4;
        quint16 bindPort = 0;
    };

    // Callable from any thread. The descriptor exists at once; receiving is handled on
    // the main thread, and datagrams that arrive before that is set up wait in the
    // kernel's buffer and are delivered, none lost. Returns null (with a logged reason)
    // on failure, or when there is no application object to deliver on.
    static std::shared_ptr<UdpSocket> create();
    static std::shared_ptr<UdpSocket> create(const Options &options);
    ~UdpSocket() override;

    // Any thread; never blocks for long. Refused (false) by the loopback fence, after
    // close(), for a destination that is not an IPv4 address, or when the system
    // reports an error (logged at the detailed level).
    bool send(const QByteArray &datagram, const QHostAddress &address, quint16 port);
    // `address` is dotted four-part IPv4 text ("192.168.1.20"); names are not looked up.
    bool send(const QByteArray &datagram, const QString &address, quint16 port);

    quint16 localPort() const { return m_localPort; }
    // True when the socket may send to broadcast addresses.
    bool isBroadcast() const { return m_broadcast; }

    // Any thread; idempotent. Called on the main thread, no datagramReceived follows its
    // return. Called elsewhere, a delivery already under way on the main thread may
    // finish, and none begins after it; the descriptor is released on the main thread.
    void close();
    bool isClosed() const { return m_closed.load(); }
    // The system's descriptor, -1 once it is released. For diagnostics and tests.
    int nativeDescriptor() const;
    // The kernel's receive buffer as the system reports it; 0 once released.
    int kernelReceiveBufferBytes() const;

Q_SIGNALS:
    // Emitted on the main thread, once per datagram, with the sender's IPv4 address and port.
    void datagramReceived(const QByteArray &datagram, const QHostAddress &sender, quint16 senderPort);

private:
    UdpSocket(int descriptor, quint16 localPort, bool broadcast);
    static void dispose(UdpSocket *socket);

    // Main thread only.
    void startReceiving();
    void readPending();
    void release();

    mutable std::mutex m_descriptorMutex; // a send never races the descriptor's release
    int m_descriptor;
    const quint16 m_localPort;
    const bool m_broadcast;
    std::atomic<bool> m_closed{false};

    // Main thread only.
    QSocketNotifier *m_notifier = nullptr; // where there is no multiplexer
    QPointer<ReceiveMultiplexer> m_multiplexer;
    int m_deliveries = 0; // datagramReceived emissions under way (a slot may run an event loop)
};
