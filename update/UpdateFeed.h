#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// The update feed: a property list whose root dictionary names the published version
// ("currentversion"), its release date ("releasedate", shown as it is), the release
// notes ("newinthisversionurl") and the file of the new version ("downloadurl").
struct UpdateFeed {
    QString currentVersion; // empty when the feed has none
    QString releaseDate;
    QUrl notesUrl;    // invalid when absent or not a URL
    QUrl downloadUrl; // likewise

    // The feed never needs more than this; anything larger is refused unread.
    static constexpr qint64 maxBytes = 64 * 1024;

    // Nothing, with the reason in `error`, when `bytes` is not a property list whose
    // root is a dictionary. Values of the wrong type read as absent.
    static std::optional<UpdateFeed> read(const QByteArray &bytes, QString *error = nullptr);
};
