#include "platform/WebFetch.h"

#include "platform/LoopbackFence.h"

#include <QHostAddress>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

bool isRedirect(int status)
{
    return status >= 300 && status <= 399;
}

QString statusError(int status)
{
    return u"HTTP status %1"_s.arg(status);
}

} // namespace

WebFetch::WebFetch(QNetworkAccessManager &network, const QUrl &url, qint64 maxBytes, UrlPolicy policy,
                   QIODevice *sink, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_url(url)
    , m_current(url)
    , m_maxBytes(maxBytes)
    , m_policy(std::move(policy))
    , m_sink(sink)
{
    m_deadlineTimer.setSingleShot(true);
    connect(&m_deadlineTimer, &QTimer::timeout, this,
            [this] { fail(u"no complete answer within %1 ms"_s.arg(m_deadline.count())); });
}

WebFetch::~WebFetch()
{
    abort();
}

bool WebFetch::isLoopbackHost(const QString &host)
{
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool WebFetch::isSecureOrLoopback(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return (scheme == u"https"_s && !url.host().isEmpty()) || (scheme == u"http"_s && isLoopbackHost(url.host()));
}

QString WebFetch::refusal(const QUrl &url, const QUrl &from) const
{
    if (!m_policy || !m_policy(url, from)) {
        return from.isEmpty() ? u"the address %1 is not allowed"_s.arg(url.toDisplayString())
                              : u"redirected to %1, which is not allowed"_s.arg(url.toDisplayString());
    }
    // Under the test fence nothing is even looked up outside this machine.
    if (LoopbackFence::isActive() && !LoopbackFence::permits(QHostAddress(url.host())))
        return u"the loopback fence refused a request to %1"_s.arg(url.host());
    return {};
}

void WebFetch::start()
{
    if (const QString refused = refusal(m_url, QUrl()); !refused.isEmpty()) {
        m_failure = refused;
        QTimer::singleShot(0, this, [this] { finish(m_failure); });
        return;
    }
    m_visited = {m_url};
    request(m_url);
    if (m_deadline.count() > 0)
        m_deadlineTimer.start(m_deadline);
}

void WebFetch::request(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Redirects are followed here, each with a request of its own: Qt 6.4, following
    // them itself, loses its way from the third on when the server closes its
    // connections.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(static_cast<int>(m_timeout.count()));
    m_current = url;
    m_reply = m_network.get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &WebFetch::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &WebFetch::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &WebFetch::onFinished);
}

void WebFetch::abort()
{
    m_deadlineTimer.stop();
    dropReply();
}

void WebFetch::dropReply()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    // Deleting a reply stops its transfer. QNetworkReply::abort() would end it with an
    // error of its own, and Qt then warns about the error the reply itself reports next
    // (the status of an error page, say).
    reply->deleteLater();
}

void WebFetch::onMetaData()
{
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200)
        return; // no answer yet
    if (isRedirect(status)) {
        const QUrl target = m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (target.isValid())
            follow(m_current.resolved(target)); // its page is never read
        return;
    }
    if (!isSuccess(status)) {
        fail(statusError(status)); // an error page is never read
        return;
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > m_maxBytes)
        fail(u"the reply announces %1 bytes, more than the %2 allowed"_s.arg(length.toLongLong()).arg(m_maxBytes));
}

void WebFetch::onReadyRead()
{
    if (!m_reply || !m_reply->isOpen() || !m_failure.isEmpty())
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!isSuccess(status)) {
        m_reply->readAll(); // the page of a redirect that names no place is never kept
        return;
    }
    const QByteArray chunk = m_reply->readAll();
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

void WebFetch::follow(const QUrl &url)
{
    if (const QString refused = refusal(url, m_current); !refused.isEmpty()) {
        fail(refused);
        return;
    }
    if (m_visited.contains(url)) {
        fail(u"redirected in a loop, back to %1"_s.arg(url.toDisplayString()));
        return;
    }
    if (m_visited.size() > maxRedirects) {
        fail(u"more than %1 redirects"_s.arg(maxRedirects));
        return;
    }
    m_visited.append(url);
    dropReply();
    request(url);
}

void WebFetch::fail(const QString &reason)
{
    if (!m_failure.isEmpty())
        return;
    m_failure = reason;
    abort();
    // Reported on the next turn, so that finished() never comes from inside a reply's
    // signal that is still being handled.
    QTimer::singleShot(0, this, [this] { finish(m_failure); });
}

void WebFetch::onFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    onReadyRead();
    if (!m_failure.isEmpty())
        return; // cut off: fail() reports it
    m_deadlineTimer.stop();
    m_reply = nullptr;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString error;
    if (status != 0 && !isSuccess(status))
        error = statusError(status);
    else if (reply->error() != QNetworkReply::NoError)
        error = reply->errorString();
    else if (status == 0)
        error = u"no HTTP status"_s;
    finish(error);
}

void WebFetch::finish(const QString &error)
{
    m_done = true;
    m_error = error;
    if (!error.isEmpty())
        m_body.clear();
    Q_EMIT finished();
}
