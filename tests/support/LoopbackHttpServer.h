#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>
#include <optional>

// A small HTTP/1.1 server on 127.0.0.1 (or another loopback address) for tests. A path
// given its own reply answers with it; every other path answers the reply set by
// answer(), or 404 when none was set. The target (path and query) of every request is
// recorded. A reply marked cut announces more bytes than it sends and then closes, as a
// dropped connection would; one marked unannounced gives no length, its body ending
// where the connection does; one given a trickle sends its body a byte at a time, one
// each time the trickle passes; extra header lines (a Location, say) go out as given.
// When told to stay quiet the server reads requests and never answers.
class LoopbackHttpServer final : public QTcpServer
{
public:
    struct Reply
    {
        int status = 200;
        QByteArray body;
        bool cut = false;
        QByteArray headers = {}; // complete lines, each ending in "\r\n"
        bool unannounced = false;
        std::chrono::milliseconds trickle{0};
    };

    explicit LoopbackHttpServer(const QHostAddress &address = QHostAddress(QHostAddress::LocalHost))
    {
        listen(address, 0);
    }

    // "127.0.0.1:<port>", and "http://127.0.0.1:<port>": the values host settings take
    // to point here.
    QString host() const { return QStringLiteral("%1:%2").arg(serverAddress().toString()).arg(serverPort()); }
    QString base() const { return QStringLiteral("http://") + host(); }
    QString url(const QString &path) const { return base() + path; }

    void serve(const QString &target, const Reply &reply) { m_replies.insert(target, reply); }
    void answer(int status, const QByteArray &body)
    {
        m_fallback = Reply{status, body};
        m_silent = false;
    }
    void stayQuiet() { m_silent = true; }

    QStringList requests() const { return m_requests; }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { respond(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void respond(QTcpSocket *socket)
    {
        QByteArray &pending = m_pending[socket];
        pending += socket->readAll();
        if (!pending.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> requestLine = pending.left(pending.indexOf("\r\n")).split(' ');
        m_pending.remove(socket);
        const QString target = QString::fromLatin1(requestLine.value(1));
        m_requests.append(target);
        if (m_silent)
            return;
        const Reply reply = m_replies.value(target, m_fallback.value_or(Reply{404, QByteArrayLiteral("not here")}));
        const qsizetype announced = reply.cut ? reply.body.size() * 2 + 16 : reply.body.size();
        const QByteArray length =
            reply.unannounced ? QByteArray() : "Content-Length: " + QByteArray::number(announced) + "\r\n";
        socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n" + length + reply.headers
                      + "Connection: close\r\n\r\n");
        if (reply.trickle.count() > 0) {
            auto *timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [socket, body = reply.body, sent = qsizetype(0)]() mutable {
                if (sent < body.size())
                    socket->write(body.mid(sent++, 1));
                else
                    socket->disconnectFromHost();
            });
            timer->start(reply.trickle);
            return;
        }
        socket->write(reply.body);
        socket->disconnectFromHost();
    }

    QHash<QString, Reply> m_replies;
    std::optional<Reply> m_fallback;
    bool m_silent = false;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QStringList m_requests;
};
