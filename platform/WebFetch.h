#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

// One bounded GET, asynchronous. The address and every redirect must pass the
// caller's policy; with the loopback fence active (test runs) a host that is not a
// loopback address is then refused before any name is looked up. A redirect back to an
// address already asked, or more than `maxRedirects` of them, ends the fetch. The local
// cache and cookies are not used. Only a 2xx status with no more than `maxBytes` of
// body succeeds: a larger announced length is refused before any body is read, a body
// that grows past the bound is cut off, and an error page is never read. The transfer
// gives up after the time-out passes without data, and, given a deadline, when the
// whole exchange takes longer.
//
// The body is kept in memory, or, given a sink, written to it as it arrives.
// finished() is emitted once, also for a fetch refused at the start (on the next turn
// of the event loop), never from within start() or abort().
class WebFetch final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebFetch)

public:
    // Whether the fetch may go to `url`: asked for the first address with `from`
    // empty, and for every redirect with the address it leaves.
    using UrlPolicy = std::function<bool(const QUrl &url, const QUrl &from)>;

    static constexpr std::chrono::milliseconds DefaultTimeout{30000};
    static constexpr int maxRedirects = 10;

    WebFetch(QNetworkAccessManager &network, const QUrl &url, qint64 maxBytes, UrlPolicy policy,
             QIODevice *sink = nullptr, QObject *parent = nullptr);
    ~WebFetch() override;

    // Both take effect at start().
    void setTimeout(std::chrono::milliseconds withoutData) { m_timeout = withoutData; }
    void setDeadline(std::chrono::milliseconds wholeExchange) { m_deadline = wholeExchange; }

    void start();
    // Stops the transfer; finished() is not emitted for it.
    void abort();

    QUrl url() const { return m_url; }
    bool succeeded() const { return m_done && m_error.isEmpty(); }
    // Empty on success; a one-line reason otherwise.
    QString error() const { return m_error; }
    // The body, when no sink was given.
    QByteArray body() const { return m_body; }

    // True for an IP address of this machine (127.x.x.x, ::1); false for any name.
    static bool isLoopbackHost(const QString &host);
    // True for HTTPS to a host, and for plain HTTP to a loopback address.
    static bool isSecureOrLoopback(const QUrl &url);

Q_SIGNALS:
    void finished();

private:
    QString refusal(const QUrl &url, const QUrl &from) const;
    void request(const QUrl &url);
    void dropReply();
    void onMetaData();
    void onReadyRead();
    void follow(const QUrl &url);
    void onFinished();
    void fail(const QString &reason);
    void finish(const QString &error);

    QNetworkAccessManager &m_network;
    const QUrl m_url;
    QUrl m_current; // the address asked last, after any redirects
    QList<QUrl> m_visited; // the address and every redirect so far
    const qint64 m_maxBytes;
    const UrlPolicy m_policy;
    QPointer<QIODevice> m_sink;
    QPointer<QNetworkReply> m_reply;
    std::chrono::milliseconds m_timeout = DefaultTimeout;
    std::chrono::milliseconds m_deadline{0};
    QTimer m_deadlineTimer;
    QByteArray m_body;
    qint64 m_received = 0;
    QString m_error;
    QString m_failure; // set when we cut the transfer off ourselves
    bool m_done = false;
};
