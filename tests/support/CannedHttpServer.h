#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

// A web server on 127.0.0.1 for tests: it records the target (path and query) of
// each request and answers every one with the same canned status and body, or, when
// silent, with nothing at all.
class CannedHttpServer final : public QTcpServer
{
public:
    CannedHttpServer()
    {
        listen(QHostAddress(QHostAddress::LocalHost), 0);
        connect(this, &QTcpServer::newConnection, this, &CannedHttpServer::accept);
    }

    // "http://127.0.0.1:<port>": the value a host setting takes to point here.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

    void answer(int status, const QByteArray &body)
    {
        m_status = status;
        m_body = body;
        m_silent = false;
    }
    void stayQuiet() { m_silent = true; }

    QStringList targets;

private:
    void accept()
    {
        while (QTcpSocket *socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
        }
    }

    void serve(QTcpSocket *socket)
    {
        QByteArray &request = m_pending[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
        targets << QString::fromLatin1(line.value(1));
        m_pending.remove(socket);
        if (m_silent)
            return;
        socket->write("HTTP/1.1 " + QByteArray::number(m_status) + " Canned\r\nContent-Type: application/json\r\n"
                      "Content-Length: " + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
        socket->disconnectFromHost();
    }

    int m_status = 200;
    QByteArray m_body;
    bool m_silent = false;
    QHash<QTcpSocket *, QByteArray> m_pending;
};
