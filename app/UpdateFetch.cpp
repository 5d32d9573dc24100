/*
 * Runs one size-limited GET through a network manager owned elsewhere. start() checks the address
 * and connects the reply's signals; headers, redirects and data are then checked as they arrive,
 * and a failed check goes through fail(), which drops the reply and reports later. A transfer that
 * runs to its end goes through onFinished(). Both paths meet in finish(), which stores the result
 * before emitting finished(), so a slot can read it.
 */
#include "app/UpdateFetch.h"

#include "app/UpdateUrls.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
constexpr int transferTimeoutMs = 30'000;
}

UpdateFetch::UpdateFetch(QNetworkAccessManager &network, const QUrl &url, qint64 maxBytes, QIODevice *sink,
                         QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_url(url)
    , m_maxBytes(maxBytes)
    , m_sink(sink)
{
}

UpdateFetch::~UpdateFetch()
{
    abort();
}

void UpdateFetch::start()
{
    if (!UpdateUrls::isAllowedUrl(m_url)) {
        m_failure = u"the address %1 is not allowed"_s.arg(m_url.toDisplayString());
        QTimer::singleShot(0, this, [this] { finish(m_failure); });
        return;
    }
    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Under this policy the reply waits at each redirect until redirectAllowed() is emitted, which
    // onRedirected() does only for an allowed address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(transferTimeoutMs);
    m_reply = m_network.get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &UpdateFetch::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateFetch::onReadyRead);
    connect(m_reply, &QNetworkReply::redirected, this, &UpdateFetch::onRedirected);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateFetch::onFinished);
}

void UpdateFetch::abort()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    // QNetworkReply::abort() emits finished() itself, so the pointer is cleared and the signals
    // are disconnected first; otherwise onFinished() would run in the middle of this call.
    // Deletion is deferred because the caller may be inside one of the reply's signals.
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void UpdateFetch::onMetaData()
{
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A 302 passes here, so that onRedirected() can judge its target, and 0 means that no status
    // is known; a 404 fails.
    if (status != 0 && (status < 200 || status > 299) && (status < 300 || status > 399)) {
        fail(u"HTTP status %1"_s.arg(status)); // an error page is never read
        return;
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > m_maxBytes)
        fail(u"the reply announces %1 bytes, more than the %2 allowed"_s.arg(length.toLongLong()).arg(m_maxBytes));
}

void UpdateFetch::onReadyRead()
{
    if (!m_reply || !m_failure.isEmpty())
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) {
        m_reply->readAll(); // an error page is never kept
        return;
    }
    const QByteArray chunk = m_reply->readAll();
    // Counted before storing: with a limit of 100, chunks of 60 and 50 make 110, so the second is
    // dropped, but a sink keeps the first 60.
    m_received += chunk.size();
    if (m_received > m_maxBytes) {
        fail(u"the reply is larger than the %1 bytes allowed"_s.arg(m_maxBytes));
        return;
    }
    if (!m_sink) {
        m_body.append(chunk);
    } else if (m_sink->write(chunk) != chunk.size()) {
        fail(u"the data could not be written: %1"_s.arg(m_sink->errorString()));
    }
}

void UpdateFetch::onRedirected(const QUrl &url)
{
    if (UpdateUrls::isAllowedUrl(url))
        Q_EMIT m_reply->redirectAllowed();
    else
        fail(u"redirected to %1, which is not allowed"_s.arg(url.toDisplayString()));
}

void UpdateFetch::fail(const QString &reason)
{
    if (!m_failure.isEmpty())
        return;
    m_failure = reason;
    abort();
    // Reported on the next turn, so that finished() never comes from inside a reply's
    // signal that is still being handled.
    QTimer::singleShot(0, this, [this] { finish(m_failure); });
}

void UpdateFetch::onFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    // Reads what is still buffered, which can itself pass the limit or fail to be written, so
    // m_failure is checked afterwards.
    onReadyRead();
    if (!m_failure.isEmpty())
        return; // cut off: fail() reports it
    m_reply = nullptr;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString error;
    // A 404 also sets the reply's error, so testing the status first decides which text is
    // reported.
    if (status != 0 && (status < 200 || status > 299))
        error = u"HTTP status %1"_s.arg(status);
    else if (reply->error() != QNetworkReply::NoError)
        error = reply->errorString();
    else if (status == 0)
        error = u"no HTTP status"_s;
    finish(error);
}

void UpdateFetch::finish(const QString &error)
{
    m_done = true;
    m_error = error;
    // Keeps body() from returning part of a failed reply.
    if (!error.isEmpty())
        m_body.clear();
    Q_EMIT finished();
}
