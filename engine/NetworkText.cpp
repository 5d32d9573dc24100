/*
 * Turns text, bytes and whole records into single-line strings for the log, with describeRecord()
 * choosing the form for each value by its type and using the other two for texts and data.
 */
#include "engine/NetworkText.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace NetworkText {

QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The backslash is doubled so that a typed backslash followed by "n" stays distinct from a
        // real line break.
        if (u == u'\\')
            out += u"\\\\"_s;
        else if (u == u'\n')
            out += u"\\n"_s;
        else if (u == u'\r')
            out += u"\\r"_s;
        else if (u == u'\t')
            out += u"\\t"_s;
        else if (u < 0x20 || (u >= 0x7f && u < 0xa0))
            out += u"\\x%1"_s.arg(static_cast<uint>(u), 2, 16, QChar(u'0'));
        else
            out += c;
    }
    return out;
}

QString describeBytes(const QByteArray &bytes)
{
    QString out = u"<"_s;
    // Six bytes 0a1b2c3d4e5f give "<0a1b2c3d 4e5f>": the last group may be short, and no bytes
    // give "<>".
    for (qsizetype i = 0; i < bytes.size(); i += 4) {
        if (i > 0)
            out += u' ';
        out += QString::fromLatin1(bytes.mid(i, 4).toHex());
    }
    out += u'>';
    return out;
}

QString describeRecord(const PlistDict &record)
{
    QStringList parts;
    const auto entries = record.entries();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const PlistValue &v = it.value();
        QString text;
        if (v.isString() || v.isNumber())
            text = escaped(v.toString());
        else if (v.type() == PlistValue::Type::Data)
            text = describeBytes(v.toData());
        else if (v.isArray())
            text = u"(%1 items)"_s.arg(v.toArray().size());
        else if (v.isDict())
            text = u"{%1 keys}"_s.arg(v.toDict().size());
        // Both arguments are filled in one pass, so a "%2" inside a key is not taken for a
        // placeholder.
        parts.append(u"%1 = %2"_s.arg(it.key(), text));
    }
    return u"{"_s + parts.join(u"; "_s) + u"}"_s;
}

} // namespace NetworkText
