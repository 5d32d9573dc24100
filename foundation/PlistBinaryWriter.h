#pragma once

#include <QByteArray>
#include <QString>

// Writes a libplist tree in the binary property-list form (bplist00), in time that
// grows with the tree's size; libplist's own writer takes time that grows with the
// square of the object count (half a minute for 100,000 presets), which a save on the
// main thread cannot wait for.
//
// Equal scalars (text, numbers, data, dates, UIDs, and so dictionary keys) are written
// once and shared, as other writers do; arrays and dictionaries are not. Objects are
// numbered with each container before what it holds, the top object first. A real
// that a 32-bit float holds exactly is written in 4 bytes, others in 8; text that is
// all ASCII in one byte a character, other text in UTF-16.
namespace PlistBinaryWriter {

// Empty with `error` set when the file would declare more than `maxObjects` objects.
QByteArray write(void *node, qint64 maxObjects, QString *error);

} // namespace PlistBinaryWriter
