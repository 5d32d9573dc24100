/*
 * Looks an image up in the pixmap cache first, then among the resources, and stores what it reads
 * for the next call. An empty name or size gives a null pixmap without a log line.
 */
#include "colour/NamedImage.h"

#include "foundation/Log.h"

#include <QFile>
#include <QImageReader>
#include <QPixmapCache>
#include <QSet>

using namespace Qt::StringLiterals;

// The images live in a static library: register them before the first lookup. (The
// registration macro must stand outside any namespace.)
static void registerImages()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(images);
        return true;
    }();
    Q_UNUSED(registered)
}

QPixmap namedImage(const QString &name, QSize size)
{
    registerImages();
    if (name.isEmpty() || size.isEmpty())
        return {};
    // The size is part of the key, so each size of an image is read and cached separately.
    const QString cacheKey = u"namedImage:%1:%2x%3"_s.arg(name).arg(size.width()).arg(size.height());
    QPixmap pixmap;
    if (QPixmapCache::find(cacheKey, &pixmap))
        return pixmap;

    // The order matters: an SVG wins over a PNG of the same name.
    for (const QString &suffix : {u".svg"_s, u".png"_s}) {
        const QString path = u":/images/"_s + name + suffix;
        if (!QFile::exists(path))
            continue;
        QImageReader reader(path);
        // Set before reading, so that an SVG is rendered at this size rather than enlarged
        // afterwards. The aspect ratio is not kept.
        reader.setScaledSize(size);
        const QImage image = reader.read();
        if (image.isNull()) {
            logLine(LogLevel::Error, u"Could not read the image \"%1\": %2"_s.arg(path, reader.errorString()));
            // An unreadable file ends the search, even if the other suffix exists. The failure is
            // not cached, so each call tries and logs again.
            return {};
        }
        pixmap = QPixmap::fromImage(image);
        QPixmapCache::insert(cacheKey, pixmap);
        return pixmap;
    }

    // Keyed by name alone, so asking for a missing image at another size logs nothing more.
    static QSet<QString> reported;
    if (!reported.contains(name)) {
        reported.insert(name);
        logLine(LogLevel::Error, u"No image named \"%1\" among the resources"_s.arg(name));
    }
    return {};
}
