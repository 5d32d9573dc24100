/*
 * Decides whether a stored value can serve as the kind a reader asked for, and words the log text
 * for when it cannot. The wording is split so that wanted() and describe() can be set into one
 * sentence, with printable() keeping text from the value short and on one line.
 */
#include "foundation/SettingKind.h"

using namespace Qt::StringLiterals;

namespace {

// True when the text, after white space, opens with a decimal number: a sign, then
// digits or a point followed by a digit.
bool startsWithNumber(const QString &text)
{
    // White space, one sign and one point are each optional, but an ASCII digit must follow: "-.5"
    // and " +12px" pass, while "-", "." and "fast" do not. Each step checks the length first, so
    // empty text is simply false.
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        ++i;
    if (i < text.size() && text.at(i) == u'.')
        ++i;
    return i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9';
}

} // namespace

bool SettingKinds::fits(const PlistValue &value, SettingKind kind)
{
    using Type = PlistValue::Type;
    const Type type = value.type();
    if (type == Type::Null)
        return true;
    switch (kind) {
    case SettingKind::Text:
        return type == Type::String || value.isNumber();
    case SettingKind::Number:
        return value.isNumber() || (type == Type::String && startsWithNumber(value.toString()));
    case SettingKind::Flag:
        // Unlike Number, a flag takes text of any content, so "fast" fits here but not there.
        return value.isNumber() || type == Type::String;
    case SettingKind::Data:
        return type == Type::Data;
    case SettingKind::Array:
        return type == Type::Array;
    case SettingKind::Dictionary:
        return type == Type::Dictionary;
    }
    return false;
}

QString SettingKinds::wanted(SettingKind kind)
{
    switch (kind) {
    case SettingKind::Text: return u"text"_s;
    case SettingKind::Number: return u"a number"_s;
    case SettingKind::Flag: return u"a yes-or-no value"_s;
    case SettingKind::Data: return u"data"_s;
    case SettingKind::Array: return u"an array"_s;
    case SettingKind::Dictionary: return u"a dictionary"_s;
    }
    return {};
}

QString SettingKinds::printable(const QString &text)
{
    constexpr qsizetype shown = 40;
    QString line = text;
    // When the 40th unit is the first half of a surrogate pair, the cut falls one earlier, leaving
    // 39 units and the ellipsis, so that no pair is split.
    if (line.size() > shown)
        line = line.left(line.at(shown - 1).isHighSurrogate() ? shown - 1 : shown) + u"…"_s;
    // One log line: control characters are shown as a question mark.
    for (QChar &c : line) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'?';
    }
    return line;
}

QString SettingKinds::describe(const PlistValue &value)
{
    using Type = PlistValue::Type;
    switch (value.type()) {
    case Type::Null: return u"nothing"_s;
    case Type::String: return u"the text \"%1\""_s.arg(printable(value.toString()));
    case Type::Integer:
    case Type::Real: return value.toString();
    case Type::Boolean: return value.toBool() ? u"true"_s : u"false"_s;
    // Data and containers are described by size alone, which keeps the line short whatever they
    // hold.
    case Type::Data: return u"data of %1 bytes"_s.arg(value.toData().size());
    case Type::Date: return u"the date %1"_s.arg(value.toDate().toString(Qt::ISODate));
    case Type::Uid: return u"an archive reference"_s;
    case Type::Array: return u"an array of %1 values"_s.arg(value.toArray().size());
    case Type::Dictionary: return u"a dictionary of %1 entries"_s.arg(value.toDict().size());
    }
    return {};
}
