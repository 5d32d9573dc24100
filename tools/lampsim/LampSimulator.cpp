/*
 * Simulates lamps that answer LIFX requests over UDP without leaving loopback. A socket's
 * readyRead leads to readPending, which logs each datagram, signals it and passes it to one lamp,
 * or to every present lamp when it came in on the hub. SimResponder works out the replies, which
 * leave at once or after a delay from that lamp's own socket. Lamps are named by index into a list
 * whose slots are emptied but not removed, so code that runs later keeps an index and looks the
 * lamp up again.
 */
#include "tools/lampsim/LampSimulator.h"

#include "tools/lampsim/SimFrame.h"
#include "tools/lampsim/SimResponder.h"

#include <QNetworkDatagram>
#include <QSet>
#include <QTimer>
#include <QNetworkProxy>
#include <QUdpSocket>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// One whole line to standard error (the simulator keeps out of the application's log).
void logLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
}

bool onLoopback(const QHostAddress &address)
{
    bool isIpv4 = false;
    const quint32 ip = address.toIPv4Address(&isIpv4);
    return isIpv4 && (ip >> 24) == 127;
}

QByteArray defaultTarget(int index)
{
    // The count starts at 1 and fills two bytes, high byte first: index 0 gives d073d50000010000
    // and index 255 gives d073d50001000000.
    const int n = index + 1;
    return QByteArray::fromHex("d073d500") + QByteArray(1, static_cast<char>((n >> 8) & 0xff))
        + QByteArray(1, static_cast<char>(n & 0xff)) + QByteArray(2, '\0');
}

} // namespace

// The sockets are children of the simulator, not owned here, so destroying a Lamp does not close
// them; dropSocket must run first.
struct LampSimulator::Lamp
{
    SimLampState state;
    SimQuirks quirks;
    SimResponder::StagedZones staged;
    QHostAddress address;
    QUdpSocket *socket = nullptr;      // the lamp port on its address
    QUdpSocket *replySocket = nullptr; // with a reply-port quirk: the port replies leave from
};

namespace {
void dropSocket(QUdpSocket *&socket)
{
    if (!socket)
        return;
    // Closing at once frees the port and makes isOpen() false, which readPending checks after each
    // datagram.
    socket->close();
    socket->deleteLater(); // it may be the one whose datagram is being handled
    socket = nullptr;
}
} // namespace

LampSimulator::LampSimulator(const Options &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
{
}

// Defined here because destroying the lamp list needs the complete Lamp type, which the header
// only declares.
LampSimulator::~LampSimulator() = default;

bool LampSimulator::fail(const QString &reason, QString *error)
{
    m_lastError = reason;
    if (error)
        *error = reason;
    logLine(u"lampsim: "_s + reason);
    return false;
}

bool LampSimulator::start(QString *error)
{
    const QHostAddress hub(m_options.hubAddress);
    if (!onLoopback(hub))
        return fail(u"hub address %1 is not in 127.0.0.0/8"_s.arg(m_options.hubAddress), error);
    if (!onLoopback(QHostAddress(m_options.baseAddress)))
        return fail(u"base address %1 is not in 127.0.0.0/8"_s.arg(m_options.baseAddress), error);
    // A repeated start keeps the hub already bound and succeeds.
    if (m_hub)
        return true;
    m_hub = bindSocket(hub, m_options.port, -1);
    if (!m_hub) {
        if (error)
            *error = m_lastError;
        return false;
    }
    return true;
}

QUdpSocket *LampSimulator::bindSocket(const QHostAddress &address, quint16 port, int lampIndex)
{
    if (!onLoopback(address)) {
        fail(u"address %1 is not in 127.0.0.0/8"_s.arg(address.toString()));
        return nullptr;
    }
    auto *socket = new QUdpSocket(this);
    // Loopback needs no proxy; without this the first bind starts Qt's system proxy
    // lookup on a thread of its own.
    socket->setProxy(QNetworkProxy::NoProxy);
    // Exclusive: a second simulator on the same address must fail, not share the port.
    if (!socket->bind(address, port, QAbstractSocket::DontShareAddress)) {
        fail(u"cannot bind %1:%2: %3"_s.arg(address.toString()).arg(port).arg(socket->errorString()));
        // Deleted directly, as no signal is connected yet and no handler can be using it.
        delete socket;
        return nullptr;
    }
    connect(socket, &QUdpSocket::readyRead, this, [this, socket, lampIndex] { readPending(socket, lampIndex); });
    return socket;
}

void LampSimulator::readPending(QUdpSocket *socket, int lampIndex)
{
    // One readyRead can stand for several datagrams, so the queue is drained before returning.
    while (socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram();
        if (!datagram.isValid())
            break;
        const QByteArray bytes = datagram.data();
        const QHostAddress from = datagram.senderAddress();
        const auto fromPort = static_cast<quint16>(datagram.senderPort());
        m_log.append({QDateTime::currentDateTime(), from, fromPort, socket->localAddress(), bytes});
        Q_EMIT datagramReceived(lampIndex, bytes);

        // A set, so that when many lamps ignore one hub request for the same reason, the log gets
        // a single line instead of one for each lamp.
        QSet<QString> problems;
        if (lampIndex >= 0) {
            problems.insert(answer(lampIndex, bytes, from, fromPort));
        } else {
            for (int i = 0; i < static_cast<int>(m_lamps.size()); ++i)
                if (m_lamps[static_cast<size_t>(i)])
                    problems.insert(answer(i, bytes, from, fromPort));
        }
        problems.remove(QString());
        const QString receiver = lampIndex >= 0 ? addressOf(lampIndex) : u"hub "_s + m_options.hubAddress;
        for (const QString &problem : std::as_const(problems))
            logLine(u"lampsim: %1 ignored a datagram from %2:%3: %4"_s.arg(receiver, from.toString())
                        .arg(fromPort)
                        .arg(problem));
        if (!socket->isOpen())
            break; // the lamp was removed while its datagram was being handled
    }
}

QString LampSimulator::answer(int index, const QByteArray &request, const QHostAddress &to, quint16 toPort)
{
    Lamp *l = lamp(index);
    if (!l)
        return {};
    // The responder runs before the check for dropped replies, so a lamp told to stay silent still
    // processes the request.
    const SimResponder::Outcome outcome = SimResponder::answer(l->state, l->staged, l->quirks, request);
    if (l->quirks.dropReplies || outcome.replies.isEmpty())
        return outcome.problem;
    if (l->quirks.replyDelayMs > 0) {
        // The timer keeps the index, since the lamp may be removed or moved during the delay. The
        // replies then leave from whatever socket the lamp has when the time is up.
        QTimer::singleShot(l->quirks.replyDelayMs, this, [this, index, replies = outcome.replies, to, toPort] {
            sendReplies(index, replies, to, toPort);
        });
    } else {
        sendReplies(index, outcome.replies, to, toPort);
    }
    return outcome.problem;
}

void LampSimulator::sendReplies(int index, const QList<QByteArray> &replies, const QHostAddress &to, quint16 toPort)
{
    Lamp *l = lamp(index);
    if (!l)
        return; // removed while its replies were delayed
    if (!onLoopback(to)) {
        logLine(u"lampsim: not answering %1, which is outside 127.0.0.0/8"_s.arg(to.toString()));
        return;
    }
    QUdpSocket *socket = l->replySocket ? l->replySocket : l->socket;
    // A reply that cannot be sent whole is logged, and the remaining ones are still tried.
    for (const QByteArray &reply : replies)
        if (socket->writeDatagram(reply, to, toPort) != reply.size())
            logLine(u"lampsim: lamp %1 could not answer %2:%3: %4"_s.arg(l->address.toString(), to.toString())
                        .arg(toPort)
                        .arg(socket->errorString()));
}

LampSimulator::Lamp *LampSimulator::lamp(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_lamps.size()))
        return nullptr;
    return m_lamps[static_cast<size_t>(index)].get();
}

int LampSimulator::addLamp(const SimLampState &state)
{
    bool isIpv4 = false;
    const quint32 base = QHostAddress(m_options.baseAddress).toIPv4Address(&isIpv4);
    if (!isIpv4) {
        fail(u"base address %1 is not an IPv4 address"_s.arg(m_options.baseAddress));
        return -1;
    }
    const QHostAddress hub(m_options.hubAddress);
    for (quint32 ip = base; (ip >> 24) == 127; ++ip) {
        const QHostAddress candidate(ip);
        bool taken = candidate == hub;
        for (const auto &other : m_lamps)
            taken = taken || (other && other->address == candidate);
        if (!taken)
            return addLamp(state, candidate.toString());
    }
    fail(u"no free loopback address from %1"_s.arg(m_options.baseAddress));
    return -1;
}

int LampSimulator::addLamp(const SimLampState &state, const QString &address)
{
    const int index = static_cast<int>(m_lamps.size());
    auto l = std::make_unique<Lamp>();
    l->state = state;
    if (l->state.target.isEmpty())
        l->state.target = defaultTarget(index);
    l->address = QHostAddress(address);
    l->socket = bindSocket(l->address, m_options.port, index);
    if (!l->socket)
        return -1;
    // Stored only after the bind succeeded, so a failed call leaves the list as it was and uses up
    // no index.
    m_lamps.push_back(std::move(l));
    return index;
}

void LampSimulator::removeLamp(int index)
{
    Lamp *l = lamp(index);
    if (!l)
        return;
    dropSocket(l->socket);
    dropSocket(l->replySocket);
    // The slot is emptied, not erased, because erasing would shift the index of every later lamp,
    // and their sockets' handlers hold those numbers.
    m_lamps[static_cast<size_t>(index)].reset();
}

bool LampSimulator::hasLamp(int index) const { return lamp(index) != nullptr; }

QString LampSimulator::addressOf(int index) const
{
    const Lamp *l = lamp(index);
    return l ? l->address.toString() : QString();
}

SimLampState LampSimulator::state(int index) const
{
    const Lamp *l = lamp(index);
    return l ? l->state : SimLampState{};
}

void LampSimulator::setState(int index, const SimLampState &state)
{
    if (Lamp *l = lamp(index)) {
        l->state = state;
        // Zones staged by earlier requests belong to the replaced state and must not carry over
        // into the new one.
        l->staged.clear();
    }
}

bool LampSimulator::moveLamp(int index, const QString &newAddress)
{
    Lamp *l = lamp(index);
    if (!l)
        return false;
    const QHostAddress address(newAddress);
    // Both new sockets are bound before either old one is dropped, so a failure at any point
    // leaves the lamp answering where it was.
    QUdpSocket *socket = bindSocket(address, m_options.port, index);
    if (!socket)
        return false;
    QUdpSocket *replySocket = nullptr;
    if (l->quirks.replyFromPort != 0) {
        replySocket = bindSocket(address, l->quirks.replyFromPort, index);
        if (!replySocket) {
            delete socket;
            return false;
        }
    }
    dropSocket(l->socket);
    dropSocket(l->replySocket);
    l->socket = socket;
    l->replySocket = replySocket;
    l->address = address;
    return true;
}

LampSimulator::Quirks LampSimulator::quirks(int index) const
{
    const Lamp *l = lamp(index);
    return l ? l->quirks : Quirks{};
}

bool LampSimulator::setQuirks(int index, const Quirks &quirks)
{
    Lamp *l = lamp(index);
    if (!l)
        return false;
    const bool portChanged = quirks.replyFromPort != l->quirks.replyFromPort;
    // Stored before any binding, so the other quirks hold even when the reply port fails. An
    // unchanged port leaves the existing reply socket alone.
    l->quirks = quirks;
    if (!portChanged)
        return true;
    dropSocket(l->replySocket);
    // The lamp's main socket already holds the lamp port, and a second exclusive bind would fail.
    // Asking for 56700 with the default options is therefore stored as 0, meaning no separate
    // reply socket.
    if (quirks.replyFromPort == 0 || quirks.replyFromPort == m_options.port) {
        l->quirks.replyFromPort = 0;
        return true;
    }
    l->replySocket = bindSocket(l->address, quirks.replyFromPort, index);
    if (!l->replySocket) {
        // Back to 0 so that the stored quirk matches the sockets: replies leave from the lamp port
        // again, and a later moveLamp does not try the failed port.
        l->quirks.replyFromPort = 0;
        return false;
    }
    return true;
}

QString LampSimulator::hubAddress() const { return m_options.hubAddress; }

QString LampSimulator::lastError() const { return m_lastError; }

QList<LampSimulator::LoggedDatagram> LampSimulator::received() const { return m_log; }

QList<LampSimulator::LoggedDatagram> LampSimulator::received(quint16 type) const
{
    QList<LoggedDatagram> matching;
    // The size test comes first, so datagrams shorter than a header are left out before the type
    // is read at offset 32.
    for (const LoggedDatagram &d : m_log)
        if (d.bytes.size() >= SimFrame::HeaderSize && SimFrame::u16At(d.bytes, 32) == type)
            matching.append(d);
    return matching;
}

void LampSimulator::clearLog() { m_log.clear(); }
