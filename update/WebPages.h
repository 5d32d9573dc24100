#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class UserDefaults;

// The maker's web pages, opened in the user's browser over HTTPS. The host is the
// setting "webSiteHost" ("host" or "host:port"); when it is absent, empty or not a
// usable host, the built-in host is used and the stored value is logged as refused.
class WebPages final
{
public:
    using Opener = std::function<bool(const QUrl &)>;

    static QString hostKey();
    static QString defaultHost();
    static QString manualPath();
    static QString homePath();

    // The browser opener defaults to QDesktopServices::openUrl; tests pass their own.
    explicit WebPages(UserDefaults &defaults, Opener opener = {});

    QUrl urlForPath(const QString &path) const;
    QUrl manualUrl() const { return urlForPath(manualPath()); }
    QUrl homeUrl() const { return urlForPath(homePath()); }

    // False, with a log line, when the browser could not be asked.
    bool visitHelp() const;
    bool visitHome() const;

private:
    bool open(const QUrl &url) const;

    UserDefaults &m_defaults;
    Opener m_opener;
};
