#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The 32-byte label field of LIFX messages, and the text conversions behind it.
namespace LabelField {

// The text's UTF-8 bytes.
QByteArray dataFromString(const QString &text);

// The 32-byte field: the text's UTF-8 bytes from the start, zero-filled. A longer text
// is cut at 32 bytes or, when that would split a character, just before that character,
// so the lamp is never sent a broken UTF-8 sequence. A text of 32 bytes or more fills
// the field with no terminating zero.
QByteArray field(const QString &text);

// The text of a label field: the bytes before the first zero (all of them when there is
// none) decoded as UTF-8; a full field whose last character was cut short gives the
// characters before it. Then the fallbacks to ASCII and to the whole field that the
// engine has always tried, each logged. Nothing when no decoding succeeds.
std::optional<QString> stringFromData(const QByteArray &field);

// The first `count` characters of `text`, never ending inside a surrogate pair.
QString firstCharacters(const QString &text, qsizetype count);

} // namespace LabelField
