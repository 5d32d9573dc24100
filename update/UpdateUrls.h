#pragma once

#include <QString>
#include <QUrl>

class WebPages;

// Where the update check fetches from and where a download is saved.
namespace UpdateUrls {

QString feedPath();
QString productPagePath();

// The feed on the maker's web host ("webSiteHost"): HTTPS, except that a host given as
// a loopback address is spoken to over plain HTTP (a local test server has no
// certificate).
QUrl feedUrl(const WebPages &pages);

// True for HTTPS with a host, and for plain HTTP to a loopback address: the rule for
// the feed, the notes, a download and every redirect. Refusals are logged.
bool isAllowedUrl(const QUrl &url);

// Whether a download or its signature may come from `url`: an allowed address on the
// feed's own host. Asked of the first address and of every redirect. Refusals are
// logged.
bool isOnUpdateHost(const QUrl &url, const WebPages &pages);

// The detached signature published beside a download: its path with ".sig" added.
QUrl signatureUrl(const QUrl &downloadUrl);

// The file name a download is saved under: the last component of the URL's path,
// with path separators and control characters replaced, leading dots and spaces
// dropped, held to 200 bytes of UTF-8 (the extension kept), and a fixed name when
// nothing usable is left.
QString savedFileName(const QUrl &downloadUrl);

} // namespace UpdateUrls
