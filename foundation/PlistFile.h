#pragma once

#include "foundation/PlistValue.h"

#include <QByteArray>
#include <QString>

// Bounds for reading property lists that came from outside: a file on disk, an
// import, a download. Depth counts nested arrays and dictionaries (a top-level
// dictionary is depth 1); objects count every value once per place it appears, so a
// binary list that shares one object from many places is counted in full. The byte
// bound also caps the text and data that such sharing may multiply.
struct PlistReadLimits {
    qint64 maxBytes = 32 * 1024 * 1024;
    int maxDepth = 64;
    qint64 maxObjects = 1'000'000;
};

struct PlistReadResult {
    // Of readFile(): whether there was a file to read. Missing: nothing is at the path.
    // Unopened: what is there is not a regular file (a folder, a named pipe, a device, a
    // symbolic link that leads nowhere) or could not be opened; `error` says which.
    enum class File { Read, Missing, Unopened };

    PlistValue value;
    QString error; // empty on success; a clear one-line reason otherwise
    File file = File::Read;
    bool ok() const { return error.isEmpty(); }
};

// Reading and writing property lists in XML and binary (bplist00) form.
//
// What survives a round trip:
// - integers are 64-bit signed; an unsigned value above INT64_MAX reads as INT64_MAX;
// - reals keep their exact value (the binary writer stores a real that a 32-bit float
//   holds exactly in 4 bytes, which loses nothing);
// - dates are UTC with millisecond precision in binary and whole seconds in XML, from
//   December 1932 to January 2069 (seconds since 2001-01-01 must fit 32 bits);
// - UIDs are native in binary; XML writes them as {"CF$UID": n} and reads that form
//   back as a UID;
// - a null value inside a dictionary is left out (it reads back as absent); null as
//   the top value or inside an array cannot be written.
namespace PlistFile {
// Reads XML or binary, told apart by the first bytes.
PlistReadResult parse(const QByteArray &bytes, const PlistReadLimits &limits = {});
// Reads only a regular file (following symbolic links), and never waits: a named pipe
// or a device at the path is refused, not opened for reading.
PlistReadResult readFile(const QString &path, const PlistReadLimits &limits = {});

// Each returns empty bytes and sets `error` when `value` cannot be written, or could not
// be read back within the default read limits: a null top value or array element, a
// date out of range, text holding U+0000, nesting deeper than the depth limit (a value
// that contains itself ends there too), more values than the object limit, or more
// bytes than the size limit. toXml() also refuses text holding a character its XML
// cannot carry (a C0 control other than tab and line feed, U+FFFE or U+FFFF): other XML
// readers would refuse the file, or read a carriage return as a line feed.
QByteArray toXml(const PlistValue &value, QString *error = nullptr);
QByteArray toBinary(const PlistValue &value, QString *error = nullptr);
// XML, or the binary form when some text holds a character XML cannot carry or the XML
// would be larger than the size limit; every reader of property lists takes both, and
// neither loses such text.
QByteArray toXmlOrBinary(const PlistValue &value, QString *error = nullptr);

// Empty when `value` can be written; otherwise the reason toXmlOrBinary() would give,
// the size limit aside (only writing tells the size).
QString checkWritable(const PlistValue &value);

// Writes `bytes` to a new file beside `path`, flushes it to disk, then renames it over
// `path`, creating the folder when needed. On failure `path` keeps its old content.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);
} // namespace PlistFile
