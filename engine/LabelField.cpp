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
