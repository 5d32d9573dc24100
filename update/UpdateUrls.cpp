/*
 * Builds the addresses the update check uses, decides which may be fetched, and turns a download's
 * URL into a local file name. The host rule builds on the scheme rule: an address must pass
 * isAllowedUrl() before its host is compared with the feed's. File names are decoded, cleaned,
 * stripped at the front and only then shortened.
 */
#include "update/UpdateUrls.h"

#include "foundation/Log.h"
#include "platform/WebFetch.h"
#include "update/WebPages.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype maxFileNameBytes = 200;

QString cleanedCharacters(const QString &name)
{
    QString cleaned;
    cleaned.reserve(name.size());
    for (const QChar c : name) {
        const bool separator = c == u'/' || c == u'\\' || c == u':';
        cleaned.append(separator || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ? u'_'
                                                                                                                  : c);
    }
    return cleaned;
}

QString boundedName(QString name)
{
    if (name.toUtf8().size() <= maxFileNameBytes)
        return name;
    // The complete suffix keeps "tar.gz" whole. One over 32 bytes is counted as part of the stem
    // instead, or it could use up much of the limit.
    QString suffix = QFileInfo(name).completeSuffix();
    if (suffix.toUtf8().size() > 32)
        suffix.clear();
    QString stem = suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
    const qsizetype suffixBytes = suffix.isEmpty() ? 0 : suffix.toUtf8().size() + 1;
    // The limit is in UTF-8 bytes but the cut is in UTF-16 units: 250 ASCII characters ending in
    // ".dmg" lose 50, leaving 196 for the stem and 4 for the suffix.
    while (!stem.isEmpty() && stem.toUtf8().size() + suffixBytes > maxFileNameBytes) {
        stem.chop(1);
        // Dropping the low half of a surrogate pair would leave a lone high half, so that goes
        // too.
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return suffix.isEmpty() ? stem : stem + u'.' + suffix;
}

} // namespace

QString UpdateUrls::feedPath()
{
    return u"/mac/Glowmere/updates/currentversion.plist"_s;
}

QString UpdateUrls::productPagePath()
{
    return u"/mac/Glowmere"_s;
}

QUrl UpdateUrls::feedUrl(const WebPages &pages)
{
    QUrl url = pages.urlForPath(feedPath());
    if (WebFetch::isLoopbackHost(url.host()))
        url.setScheme(u"http"_s);
    return url;
}

bool UpdateUrls::isAllowedUrl(const QUrl &url)
{
    if (WebFetch::isSecureOrLoopback(url))
        return true;
    logLine(LogLevel::Error,
            u"update check: refused %1 (only HTTPS, or HTTP to this machine)"_s.arg(url.toDisplayString()));
    return false;
}

bool UpdateUrls::isOnUpdateHost(const QUrl &url, const WebPages &pages)
{
    if (!isAllowedUrl(url))
        return false;
    const QString updateHost = feedUrl(pages).host();
    if (url.host().compare(updateHost, Qt::CaseInsensitive) == 0)
        return true;
    logLine(LogLevel::Error,
            u"update download: refused %1 (not on the update host %2)"_s.arg(url.toDisplayString(), updateHost));
    return false;
}

QUrl UpdateUrls::signatureUrl(const QUrl &downloadUrl)
{
    QUrl url = downloadUrl;
    // The path is passed still encoded, so "a%20b.dmg" becomes "a%20b.dmg.sig" without its escapes
    // being encoded again.
    url.setPath(downloadUrl.path(QUrl::FullyEncoded) + u".sig"_s, QUrl::TolerantMode);
    return url;
}

QString UpdateUrls::savedFileName(const QUrl &downloadUrl)
{
    // Split while encoded, so an escaped slash stays within the name: "a%2Fb.dmg" is saved as
    // "a_b.dmg".
    const QString encodedPath = downloadUrl.path(QUrl::FullyEncoded);
    const QString lastSegment = encodedPath.mid(encodedPath.lastIndexOf(u'/') + 1);
    QString name = cleanedCharacters(QUrl::fromPercentEncoding(lastSegment.toUtf8())).trimmed();
    while (name.startsWith(u'.') || name.startsWith(u' '))
        name.remove(0, 1);
    name = boundedName(name);
    if (name.isEmpty())
        return u"Glowmere-update"_s;
    return name;
}
