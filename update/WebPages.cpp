/*
 * Builds page addresses from a configurable host and passes them to an opener callback. The host
 * setting is read afresh for each address, so a change applies from the next call. The
 * UserDefaults object is held by reference and must outlive this one.
 */
#include "update/WebPages.h"

#include "foundation/Log.h"
#include "foundation/UserDefaults.h"

#include <QDesktopServices>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A URL on `host` with exactly `path`: anything in the host that would change the
// path, add a query, user or fragment, or leave no host gives an empty URL.
QUrl pageUrl(const QString &host, const QString &path)
{
    if (host.isEmpty())
        return {};
    QUrl url(u"https://"_s + host + path, QUrl::StrictMode);
    // Comparing the parsed path catches a host that carries its own: "host/x" would turn "/page"
    // into "/x/page".
    if (!url.isValid() || url.host().isEmpty() || url.path() != path || url.hasQuery() || url.hasFragment()
        || !url.userInfo().isEmpty())
        return {};
    return url;
}

} // namespace

QString WebPages::hostKey()
{
    return u"webSiteHost"_s;
}

QString WebPages::defaultHost()
{
    return u"www.glowmere.app"_s;
}

QString WebPages::manualPath()
{
    return u"/mac/Glowmere/manual/index.html"_s;
}

QString WebPages::homePath()
{
    return u"/mac/Glowmere/"_s;
}

WebPages::WebPages(UserDefaults &defaults, Opener opener)
    : m_defaults(defaults)
    , m_opener(std::move(opener))
{
    // Calling an empty std::function throws, so open() relies on this fallback.
    if (!m_opener)
        m_opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

QUrl WebPages::urlForPath(const QString &path) const
{
    const QString host = m_defaults.stringForKey(hostKey()).trimmed();
    if (!host.isEmpty()) {
        // A refused host is logged and falls through to the built-in one; a blank setting gets
        // there silently.
        QUrl url = pageUrl(host, path);
        if (url.isValid())
            return url;
        logLine(LogLevel::Error, u"the web site host \"%1\" is not usable; using %2"_s.arg(host, defaultHost()));
    }
    // The path needs its leading slash, or it would merge into the host name and give an empty
    // URL.
    return pageUrl(defaultHost(), path);
}

bool WebPages::visitHelp() const
{
    return open(manualUrl());
}

bool WebPages::visitHome() const
{
    return open(homeUrl());
}

bool WebPages::open(const QUrl &url) const
{
    if (m_opener(url))
        return true;
    logLine(LogLevel::Error, u"could not open %1 in the browser"_s.arg(url.toString()));
    return false;
}
