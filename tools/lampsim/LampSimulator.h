#pragma once

#include "tools/lampsim/SimLampState.h"

#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QUdpSocket;

struct SimOptions
{
    QString baseAddress = QStringLiteral("127.0.0.10"); // lamps on base, base+1, ...
    QString hubAddress = QStringLiteral("127.0.0.255"); // the address the application broadcasts to
    quint16 port = 56700;
};

// Simulated LIFX lamps on loopback. Each lamp owns a UDP socket on its own address
// 127.0.0.N at the lamp port and answers the requests sent there; a hub socket on a
// further address stands in for the broadcast address: every lamp answers a request
// sent there, each from its own address, to the requester's address and port.
// Nothing is ever sent to or bound on an address outside 127.0.0.0/8. It lives on the
// thread that made it (tests: the main thread).
class LampSimulator final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LampSimulator)

public:
    using Options = SimOptions;
    using Quirks = SimQuirks;

    struct LoggedDatagram
    {
        QDateTime time;
        QHostAddress source;
        quint16 sourcePort = 0;
        QHostAddress destination; // the lamp's or the hub's address
        QByteArray bytes;
    };

    explicit LampSimulator(const Options &options = {}, QObject *parent = nullptr);
    ~LampSimulator() override;

    // Binds the hub. False, with the reason in `error` and in lastError(), when an
    // address is not on loopback or the hub cannot be bound.
    bool start(QString *error = nullptr);

    // A lamp on the next free address from the base (or on `address`); an empty target is
    // given a distinct one. Returns the lamp's index, or -1 (see lastError()) when the
    // address is not on loopback or cannot be bound. Indices are never reused.
    int addLamp(const SimLampState &state);
    int addLamp(const SimLampState &state, const QString &address);
    void removeLamp(int index);
    bool hasLamp(int index) const;
    QString addressOf(int index) const;
    SimLampState state(int index) const;
    // Changes the lamp as another application would; its next replies tell of it.
    void setState(int index, const SimLampState &state);
    // Rebinds the lamp on another address; false (the lamp stays) when that fails.
    bool moveLamp(int index, const QString &newAddress);

    Quirks quirks(int index) const;
    // False when a reply port is asked for and cannot be bound; the other quirks still apply.
    bool setQuirks(int index, const Quirks &quirks);

    QString hubAddress() const;
    QString lastError() const;

    // Every datagram received by the lamps and the hub, in order; or only those whose
    // header names message `type`.
    QList<LoggedDatagram> received() const;
    QList<LoggedDatagram> received(quint16 type) const;
    void clearLog();

Q_SIGNALS:
    void datagramReceived(int lampIndex /* -1 for the hub */, const QByteArray &bytes);

private:
    struct Lamp;

    Lamp *lamp(int index) const;
    QUdpSocket *bindSocket(const QHostAddress &address, quint16 port, int lampIndex);
    void readPending(QUdpSocket *socket, int lampIndex);
    // The lamp's answer to one request; returns the reason when it ignored (part of) it.
    QString answer(int index, const QByteArray &request, const QHostAddress &to, quint16 toPort);
    void sendReplies(int index, const QList<QByteArray> &replies, const QHostAddress &to, quint16 toPort);
    bool fail(const QString &reason, QString *error = nullptr);

    Options m_options;
    QUdpSocket *m_hub = nullptr;
    std::vector<std::unique_ptr<Lamp>> m_lamps;
    QList<LoggedDatagram> m_log;
    QString m_lastError;
};
