#pragma once

#include "foundation/PlistValue.h"

#include <QString>

// What a typed settings reader expects, and whether a stored value fits it: the
// readers convert by PlistValue's rules, under which numbers read as text, text with a
// leading number reads as that number and any text reads as a flag; anything else is of
// the wrong kind and would read as 0, false or empty.
enum class SettingKind { Text, Number, Flag, Data, Array, Dictionary };

namespace SettingKinds {
// True for a null value too: an absent setting is not of the wrong kind.
bool fits(const PlistValue &value, SettingKind kind);
// "a number", "text", ...: what the reader wanted.
QString wanted(SettingKind kind);
// A short description of a value for a log line: the text "fast" (cut after 40
// characters), an array of 2 values, data of 16 bytes, 1.5, ...
QString describe(const PlistValue &value);
// Text from outside made fit for one log line: cut after 40 characters, control
// characters shown as a question mark.
QString printable(const QString &text);
} // namespace SettingKinds
