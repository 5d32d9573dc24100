/*
 * Runs one GET at a time and reports its outcome through finish(). get() starts the reply and the
 * deadline, and readyRead() gathers the body as it arrives. The deadline and the size check both
 * record a reason in m_failure and then abort the reply; the abort makes it emit finished, so a
 * started request ends in replyFinished() whichever way it goes.
 */
#include "platform/WebTextFetcher.h"

#include "foundation/Log.h"
#include "platform/LoopbackFence.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <utility>

using namespace Qt::StringLiterals;

WebTextFetcher::WebTextFetcher(qsizetype maximumBytes, QObject *parent)
    : QObject(parent)
    , m_maximumBytes(maximumBytes)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        if (!m_reply)
            return;
        m_failure = u"no complete answer within %1 ms"_s.arg(m_timeout.count());
        m_reply->abort();
    });
}

WebTextFetcher::~WebTextFetcher()
{
    if (m_reply) {
        // abort() emits finished at once; cut off first, it cannot run the callback from an object
        // being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

bool WebTextFetcher::get(const QUrl &url, Done done)
{
    if (m_busy)
        return false;
    m_busy = true;
    m_done = std::move(done);
    if (LoopbackFence::isActive() && !LoopbackFence::permits(QHostAddress(url.host()))) {
        const QString error = u"the loopback fence refused a request to %1"_s.arg(url.host());
        QMetaObject::invokeMethod(this, [this, error] { finish({std::nullopt, error}); }, Qt::QueuedConnection);
        return true;
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_body.clear();
    m_failure.clear();
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &WebTextFetcher::readyRead);
    connect(m_reply, &QNetworkReply::finished, this, &WebTextFetcher::replyFinished);
    m_deadline.start(m_timeout);
    return true;
}

void WebTextFetcher::readyRead()
{
    if (!m_reply)
        return;
    // One byte over the limit is let in to make an overrun visible: with a limit of 100 and 60
    // bytes held, at most 41 are read, and 101 fails the check.
    m_body += m_reply->read(m_maximumBytes + 1 - m_body.size());
    if (m_body.size() > m_maximumBytes) {
        m_failure = u"the answer is longer than %1 bytes"_s.arg(m_maximumBytes);
        m_reply->abort();
    }
}

void WebTextFetcher::replyFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    m_deadline.stop();
    if (m_failure.isEmpty())
        readyRead();
    Result result;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // m_failure goes first, because an aborted reply also carries an error of its own that would
    // hide the reason.
    if (!m_failure.isEmpty())
        result.error = m_failure;
    else if (reply->error() != QNetworkReply::NoError)
        result.error = reply->errorString();
    else if (status < 200 || status > 299)
        result.error = u"the server answered with status %1"_s.arg(status);
    else
        result.body = QString::fromUtf8(m_body);
    m_reply = nullptr;
    reply->deleteLater();
    m_body.clear();
    finish(result);
}

void WebTextFetcher::finish(const Result &result)
{
    m_busy = false;
    // Taken out before the call, with m_busy already false, so that the callback can start the
    // next request with get().
    Done done = std::exchange(m_done, {});
    if (done)
        done(result);
}
