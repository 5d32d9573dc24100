#pragma once

#include "engine/QVLIFXEngineDelegate.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>
#include <mutex>
#include <thread>

class UdpSocket;

// A delegate that writes down every call, with whether it came on the main thread.
class RecordingDelegate final : public QVLIFXEngineDelegate
{
public:
    void newLampsAdded() override { record(QStringLiteral("newLampsAdded")); }
    void lampStatesChanged() override { record(QStringLiteral("lampStatesChanged")); }
    void lampZoneStatesChanged() override { record(QStringLiteral("lampZoneStatesChanged")); }
    void newZoneAdded() override { record(QStringLiteral("newZoneAdded")); }
    void engineIsSsearching(bool searching) override
    {
        record(searching ? QStringLiteral("engineIsSsearching:YES") : QStringLiteral("engineIsSsearching:NO"));
    }

    QStringList calls() const;
    // Calls that came from a thread other than the main thread.
    QStringList offMainCalls() const;
    void clear();

private:
    void record(const QString &call);
    mutable std::mutex m_mutex;
    QStringList m_calls;
    QStringList m_offMain;
};

// Everything written to standard error while it lives (read by a thread of its own, so
// that a chatty test never fills the pipe).
class StderrCapture final
{
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;
    // The text so far, as lines.
    QStringList lines();

private:
    int m_saved = -1;
    int m_read = -1;
    std::mutex m_mutex;
    QByteArray m_text;
    std::thread m_reader;
};

// A socket on 127.0.0.x at the lamps' port that writes down every datagram it gets.
class PortListener final
{
public:
    explicit PortListener(const QString &address);
    ~PortListener();
    struct Datagram {
        QByteArray data;
        quint16 senderPort = 0;
        qint64 arrivalMs = 0;
    };
    QList<Datagram> received() const { return m_received; }
    QList<quint16> typesReceived() const;
    bool isBound() const;
    std::shared_ptr<UdpSocket> socket() const { return m_socket; }
    // Waits (at most 5 s) until every datagram sent here before the call has been read:
    // a marker sent after them from another loopback socket comes in behind them. The
    // marker is not written down. False when it never came.
    bool settle();

private:
    QHostAddress m_address;
    std::shared_ptr<UdpSocket> m_socket;
    std::shared_ptr<UdpSocket> m_markerSocket;
    QByteArray m_awaitedMarker;
    int m_markers = 0;
    QList<Datagram> m_received;
};

// A complete reply datagram from the lamp with `target`.
QByteArray replyDatagram(quint16 type, const QByteArray &target, const QByteArray &payload);

// Readable QStrings in test failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
