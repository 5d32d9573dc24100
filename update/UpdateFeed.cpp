/*
 * Parses the feed's property list under tight limits, then picks four entries out of its root
 * dictionary. A list that fails to parse or has another kind of root yields nothing. A missing or
 * mistyped entry only leaves its field empty, so callers must check what they use.
 */
#include "update/UpdateFeed.h"

#include "foundation/PlistFile.h"

using namespace Qt::StringLiterals;

namespace {

QString textEntry(const PlistDict &root, const QString &key)
{
    const PlistValue value = root.value(key);
    return value.isString() ? value.toString() : QString();
}

QUrl urlEntry(const PlistDict &root, const QString &key)
{
    // Strict parsing refuses stray spaces, hence the trim; a relative "notes.html" also comes back
    // as an invalid URL.
    const QUrl url(textEntry(root, key).trimmed(), QUrl::StrictMode);
    return url.isValid() && !url.isRelative() ? url : QUrl();
}

} // namespace

std::optional<UpdateFeed> UpdateFeed::read(const QByteArray &bytes, QString *error)
{
    PlistReadLimits limits;
    limits.maxBytes = maxBytes;
    limits.maxDepth = 8;
    limits.maxObjects = 4096;
    const PlistReadResult result = PlistFile::parse(bytes, limits);
    QString reason = result.error;
    if (result.ok() && !result.value.isDict())
        reason = u"its root is not a dictionary"_s;
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        return std::nullopt;
    }
    const PlistDict root = result.value.toDict();
    UpdateFeed feed;
    feed.currentVersion = textEntry(root, u"currentversion"_s);
    feed.releaseDate = textEntry(root, u"releasedate"_s);
    feed.notesUrl = urlEntry(root, u"newinthisversionurl"_s);
    feed.downloadUrl = urlEntry(root, u"downloadurl"_s);
    return feed;
}
