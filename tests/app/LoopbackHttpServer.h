#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

// A small HTTP/1.1 server on 127.0.0.1 for the update check's tests: each path answers
// a fixed status and body, and every request's path is recorded. A reply marked cut
// announces more bytes than it sends and then closes, as a dropped connection would.
class LoopbackHttpServer final : public QTcpServer
{
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        bool cut = false;
    };

    bool start() { return listen(QHostAddress::LocalHost, 0); }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(serverPort()); }
    QString url(const QString &path) const { return QStringLiteral("http://") + host() + path; }

    void serve(const QString &path, const Reply &reply) { m_replies.insert(path, reply); }
    QStringList requests() const { return m_requests; }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void answer(QTcpSocket *socket)
    {
        QByteArray &pending = m_pending[socket];
        pending += socket->readAll();
        if (!pending.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> requestLine = pending.left(pending.indexOf("\r\n")).split(' ');
        m_pending.remove(socket);
        const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine.at(1)) : QString();
        m_requests.append(path);
        const Reply reply = m_replies.value(path, Reply{404, QByteArrayLiteral("not here"), false});
        const qsizetype announced = reply.cut ? reply.body.size() * 2 + 16 : reply.body.size();
        socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\nContent-Length: "
                      + QByteArray::number(announced) + "\r\nConnection: close\r\n\r\n" + reply.body);
        socket->disconnectFromHost();
    }

    QHash<QString, Reply> m_replies;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QStringList m_requests;
};
