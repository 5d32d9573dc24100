// Fuzz target: the update feed as the update check reads it, and its values as the
// check uses them: the published version compared with this one, the notes' and the
// download's addresses checked, the name a download is saved under. The input is read
// as a feed and, besides, as text: its first line a version, the rest an address.
#include "update/UpdateFeed.h"
#include "update/UpdateUrls.h"
#include "update/VersionComparison.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// Newer is a strict order: never both ways, never than itself.
void compareVersions(const QString &published)
{
    for (const QString &mine : {u"0.1.0"_s, u"2.9"_s, published}) {
        const bool newer = currentVersionIsHigherThanThisVersion(published, mine);
        if ((newer && currentVersionIsHigherThanThisVersion(mine, published)) || (newer && mine == published))
            std::abort();
    }
}

// A download is saved directly in its folder, under a name of a bounded length.
void saveUnder(const QUrl &download)
{
    const QString name = UpdateUrls::savedFileName(download);
    const QString folder = u"/downloads"_s;
    if (name.isEmpty() || name.startsWith(u'.') || name.contains(u'/') || name.toUtf8().size() > 200
        || QFileInfo(QDir(folder).filePath(name)).absolutePath() != folder)
        std::abort();
    UpdateUrls::signatureUrl(download);
    UpdateUrls::isAllowedUrl(download);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (const std::optional<UpdateFeed> feed = UpdateFeed::read(bytes)) {
        compareVersions(feed->currentVersion);
        UpdateUrls::isAllowedUrl(feed->notesUrl);
        saveUnder(feed->downloadUrl);
    }
    const QString text = QString::fromUtf8(bytes);
    const qsizetype lineEnd = text.indexOf(u'\n');
    compareVersions(text.left(lineEnd));
    saveUnder(QUrl(lineEnd < 0 ? text : text.mid(lineEnd + 1)));
    return 0;
}
