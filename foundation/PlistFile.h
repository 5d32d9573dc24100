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
    PlistValue value;
    QString error; // empty on success; a clear one-line reason otherwise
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
PlistReadResult readFile(const QString &path, const PlistReadLimits &limits = {});

// Each returns empty bytes and sets `error` when `value` cannot be written: a null top
// value or array element, a date out of range, text holding U+0000, or nesting deeper
// than the default read limit (a value that contains itself ends there too). toXml()
// also refuses text holding a character its XML cannot carry (a C0 control other than
// tab and line feed, U+FFFE or U+FFFF): other XML readers would refuse the file, or
// read a carriage return as a line feed.
QByteArray toXml(const PlistValue &value, QString *error = nullptr);
QByteArray toBinary(const PlistValue &value, QString *error = nullptr);
// XML, or the binary form when some text holds a character XML cannot carry; every
// reader of property lists takes both, and neither loses such text.
QByteArray toXmlOrBinary(const PlistValue &value, QString *error = nullptr);

// Empty when `value` can be written; otherwise the reason toXmlOrBinary() would give.
QString checkWritable(const PlistValue &value);

// Writes `bytes` to a new file beside `path`, flushes it to disk, then renames it over
// `path`, creating the folder when needed. On failure `path` keeps its old content.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);
} // namespace PlistFile
