#pragma once

#include "foundation/PlistValue.h"

#include <QString>

// A small, lenient reader for the JSON object text of the sunrise/sunset web
// service. It is a character scan, not a JSON parser: it splits an object into its
// top-level entries at commas that stand outside quotes, square brackets and nested
// braces, keeps every value as text (numbers, booleans, null and arrays included,
// string values without their quotes, escapes left as they are) and reads a value
// that begins with "{" the same way, as a nested record. It never fails.
//
// Its quirks are deliberate and relied upon: a double quote always toggles the
// quote state (escaped or not), square brackets are an on/off flag rather than a
// count, and a "|" anywhere in the text separates entries.
//
// The text comes from the network, so it is bounded: a text longer than
// maximumJsonTextLength characters, or one with records nested deeper than
// maximumJsonRecordDepth, gives an empty record and a log line.
//
// Uses no shared state; safe to call from any thread.
PlistDict dictionaryOfDictionariesFromJSON(const QString &text);

// The bounds named above. A reply of the service is a few hundred characters
// with one nested record.
inline constexpr qsizetype maximumJsonTextLength = 256 * 1024;
inline constexpr int maximumJsonRecordDepth = 32;
