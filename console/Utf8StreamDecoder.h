#pragma once

#include <QByteArray>
#include <QString>

// Decodes UTF-8 that arrives in arbitrary pieces. A piece that ends inside a
// character holds those bytes back until the next one; bytes that are not UTF-8 come
// out as U+FFFD, each exactly as it would had the whole stream come in one piece, and
// never cost the bytes that follow them.
//
// (Qt's stateful QStringDecoder drops the byte after a sequence that was cut off at a
// piece's end and then not completed, so it is not used here.)
class Utf8StreamDecoder final
{
public:
    QString decode(const QByteArray &piece);
    // Bytes held back for the next piece, at most three.
    qsizetype heldBack() const { return m_tail.size(); }

private:
    QByteArray m_tail;
};
