#include "console/Utf8StreamDecoder.h"

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the sequence that `lead` starts, or 0 when it starts none.
qsizetype sequenceLength(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Where an unfinished sequence at the end of `bytes` starts, or bytes.size().
qsizetype unfinishedTail(const QByteArray &bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes.at(size - back));
        if (isContinuation(byte))
            continue;
        return sequenceLength(byte) > back ? size - back : size;
    }
    return size;
}

} // namespace

QString Utf8StreamDecoder::decode(const QByteArray &piece)
{
    QByteArray bytes = m_tail + piece;
    const qsizetype whole = unfinishedTail(bytes);
    m_tail = bytes.mid(whole);
    bytes.truncate(whole);
    return QString::fromUtf8(bytes);
}
