#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// Fetches the body of a web resource as UTF-8 text, without blocking: one request at a
// time, answered on the thread that owns this object through the callback. A request
// fails when the connection or TLS fails, when the reply is not a 2xx status, when
// the body grows beyond the size limit or when the whole exchange takes longer than
// the time-out. Redirects to a less safe scheme are not followed.
//
// With the loopback fence active (test runs), a host that is not a loopback address
// is refused before any name is looked up.
class WebTextFetcher final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebTextFetcher)

public:
    // The body, or nothing with the error's description.
    struct Result
    {
        std::optional<QString> body;
        QString error;
    };
    using Done = std::function<void(const Result &result)>;

    static constexpr std::chrono::milliseconds DefaultTimeout{30000};

    explicit WebTextFetcher(qsizetype maximumBytes, QObject *parent = nullptr);
    ~WebTextFetcher() override;

    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    bool isBusy() const { return m_busy; }

    // Starts a GET of `url`; false, with `done` never called, while a request is under
    // way. Otherwise `done` is called once, on a later turn of the event loop.
    bool get(const QUrl &url, Done done);

private:
    void finish(const Result &result);
    void replyFinished();
    void readyRead();

    const qsizetype m_maximumBytes;
    std::chrono::milliseconds m_timeout = DefaultTimeout;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    bool m_busy = false;
    QByteArray m_body;
    QString m_failure; // set when this object ended the request itself
    QTimer m_deadline;
    Done m_done;
};
