#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

// One GET for the update check, asynchronous: the feed, the release notes, a download
// or its signature. The URL and every redirect must pass UpdateUrls::isAllowedUrl; the
// local cache and cookies are not used; the transfer gives up after 30 seconds without
// data. Only a 2xx status with no more than `maxBytes` of body succeeds: a larger
// announced length is refused before any body is read, a body that grows past the
// bound is cut off.
//
// The body is kept in memory, or, given a sink, written to it as it arrives.
// finished() is emitted once, also for a fetch refused at the start (on the next turn
// of the event loop), never from within start() or abort().
class UpdateFetch final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateFetch)

public:
    UpdateFetch(QNetworkAccessManager &network, const QUrl &url, qint64 maxBytes, QIODevice *sink = nullptr,
                QObject *parent = nullptr);
    ~UpdateFetch() override;

    void start();
    // Stops the transfer; finished() is not emitted for it.
    void abort();

    QUrl url() const { return m_url; }
    bool succeeded() const { return m_done && m_error.isEmpty(); }
    // Empty on success; a one-line reason otherwise.
    QString error() const { return m_error; }
    // The body, when no sink was given.
    QByteArray body() const { return m_body; }

Q_SIGNALS:
    void finished();

private:
    void onMetaData();
    void onReadyRead();
    void onRedirected(const QUrl &url);
    void onFinished();
    void fail(const QString &reason);
    void finish(const QString &error);

    QNetworkAccessManager &m_network;
    const QUrl m_url;
    const qint64 m_maxBytes;
    QPointer<QIODevice> m_sink;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    qint64 m_received = 0;
    QString m_error;
    QString m_failure; // set when we cut the transfer off ourselves
    bool m_done = false;
};
