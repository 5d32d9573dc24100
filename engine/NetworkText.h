#pragma once

#include "foundation/PlistValue.h"

#include <QByteArray>
#include <QString>

// Text that came from the network, made safe for a log line.
namespace NetworkText {

// Control characters (C0, DEL, C1) written as escapes ("\n", "\t", "\x1b"), so that a
// label cannot forge log lines or drive a terminal.
QString escaped(const QString &text);

// Bytes as "<0a1b2c ...>", in groups of four bytes.
QString describeBytes(const QByteArray &bytes);

// A record on one line, keys in order: "{key = value; ...}", texts escaped, bytes as
// above, lists and dictionaries by their size only.
QString describeRecord(const PlistDict &record);

} // namespace NetworkText
