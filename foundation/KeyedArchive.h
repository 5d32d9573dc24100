#pragma once

#include "foundation/PlistValue.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

struct KeyedArchiveResult
{
    std::optional<PlistDict> root;
    QString error; // why there is no root dictionary

    bool ok() const { return root.has_value(); }
};

// The keyed-archive format of the desktop platform, as far as the application needs
// it: an archive whose root object is a dictionary of plain values (text, integers,
// reals, booleans, data). The archive is a binary property list {"$archiver":
// "NSKeyedArchiver", "$version": 100000, "$top": {"root": UID}, "$objects": [...]}
// whose objects refer to one another by UID.
namespace KeyedArchive {

// Larger data is refused unread: the archives read here take a few hundred bytes.
inline constexpr qsizetype MaximumArchiveSize = 64 * 1024;

// The archive of a dictionary with `entries`, in their order. Reals that a 32-bit float
// holds exactly are written in 4 bytes, as the platform writes its float numbers.
// Values other than text, numbers, booleans and data are left out.
QByteArray archivedDictionary(const QList<std::pair<QString, PlistValue>> &entries);

// The root dictionary of an archive. Every UID is checked; a root that is not a
// dictionary, a value that is another archived object, or anything malformed gives
// no root and a reason.
KeyedArchiveResult unarchivedDictionary(const QByteArray &archive);

} // namespace KeyedArchive
