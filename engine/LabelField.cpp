#include "engine/LabelField.h"

#include "engine/LifxMessage.h"
#include "foundation/Log.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace LabelField {
namespace {

bool isAscii(const QByteArray &bytes)
{
    for (const char byte : bytes)
        if (static_cast<unsigned char>(byte) > 0x7f)
            return false;
    return true;
}

std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    if (isAscii(bytes)) // the usual label: no decoder needed
        return QString::fromLatin1(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> strictAscii(const QByteArray &bytes)
{
    if (!isAscii(bytes))
        return std::nullopt;
    return QString::fromLatin1(bytes);
}

bool isUtf8Continuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xc0) == 0x80;
}

// The bytes before a character that a cut at the end of `bytes` left incomplete; nothing
// when the last character is whole (or the bytes are broken in another way).
std::optional<QByteArray> beforeIncompleteLastCharacter(const QByteArray &bytes)
{
    qsizetype start = bytes.size();
    while (start > 0 && bytes.size() - start < 3 && isUtf8Continuation(bytes.at(start - 1)))
        --start;
    if (start == 0)
        return std::nullopt;
    const auto lead = static_cast<unsigned char>(bytes.at(start - 1));
    const qsizetype length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
    const qsizetype present = bytes.size() - start + 1;
    if (length == 1 || present >= length)
        return std::nullopt;
    return bytes.left(start - 1);
}

} // namespace

QByteArray dataFromString(const QString &text)
{
    return text.toUtf8();
}

QByteArray field(const QString &text)
{
    QByteArray bytes = dataFromString(text);
    if (bytes.size() > LifxMessage::labelFieldSize) {
        qsizetype cut = LifxMessage::labelFieldSize;
        // Byte `cut` is the first one left out; when it continues a character, that
        // character started inside the field and is left out whole.
        while (cut > 0 && isUtf8Continuation(bytes.at(cut)))
            --cut;
        bytes.truncate(cut);
    }
    bytes.append(QByteArray(LifxMessage::labelFieldSize - bytes.size(), '\0'));
    return bytes;
}

std::optional<QString> stringFromData(const QByteArray &field)
{
    const qsizetype zero = field.indexOf('\0');
    const QByteArray prefix = zero < 0 ? field : field.left(zero);
    if (auto text = strictUtf8(prefix))
        return text;
    // Older writers cut a long label at 32 bytes, inside a character: the whole
    // characters before the cut are the label.
    if (prefix.size() == LifxMessage::labelFieldSize) {
        if (const auto whole = beforeIncompleteLastCharacter(prefix)) {
            if (auto text = strictUtf8(*whole)) {
                logLine(LogLevel::Detailed, u"label cut inside a character; the characters before the cut are kept"_s);
                return text;
            }
        }
    }
    if (auto text = strictAscii(prefix)) {
        logLine(LogLevel::Ordinary, u"unable to make label using cstring / UTF8, succeeded with cstring / ASCII"_s);
        return text;
    }
    if (auto text = strictUtf8(field)) {
        logLine(LogLevel::Ordinary, u"unable to make label using 'cstring', succeeded with initWithData / UTF8"_s);
        return text;
    }
    if (auto text = strictAscii(field)) {
        logLine(LogLevel::Ordinary,
                u"unable to make label using 'initWithData / UTF8', succeeded with initWithData / ASCII"_s);
        return text;
    }
    return std::nullopt;
}

QString firstCharacters(const QString &text, qsizetype count)
{
    if (text.size() <= count)
        return text;
    qsizetype cut = count;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut);
}

} // namespace LabelField
