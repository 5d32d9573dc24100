/*
 * Walks the raw bytes from one '<' to the next, without building a tree, and returns a reason at
 * the first thing it refuses. Sections whose content is not markup are jumped over whole. For an
 * ordinary tag, the element name and the slash decide whether it adds an object, a level of
 * nesting, both or neither.
 */
#include "foundation/PlistXmlCheck.h"

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

bool startsWithAt(const QByteArray &bytes, qsizetype at, QByteArrayView prefix)
{
    return QByteArrayView(bytes).sliced(at).startsWith(prefix);
}

bool isNameEnd(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>'; }

// The index of the '>' that closes the tag opened at `from`, skipping quoted
// attribute values; -1 when there is none.
qsizetype tagEnd(const QByteArray &bytes, qsizetype from)
{
    // In `<a b="x>y">` the first '>' lies inside quotes and is passed over, so the second one is
    // returned. Within a quoted value the other kind of quote is plain text.
    char quote = 0;
    for (qsizetype i = from; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return -1;
}

} // namespace

QString checkXmlPlist(const QByteArray &bytes, const PlistReadLimits &limits)
{
    // XML cannot carry U+0000, and the property-list library cannot hold it in text.
    if (bytes.contains('\0'))
        return u"XML property list holds a NUL byte"_s;
    int depth = 0;
    qint64 objects = 0;
    qsizetype i = 0;
    while ((i = bytes.indexOf('<', i)) >= 0) {
        // Comments, character data and processing instructions hide any tags inside.
        static const struct {
            QByteArrayView open;
            QByteArrayView close;
            QString what;
        } skipped[] = {{"<!--", "-->", u"a comment"_s},
                       {"<![CDATA[", "]]>", u"a CDATA section"_s},
                       {"<?", "?>", u"a processing instruction"_s}};
        const auto section = std::find_if(std::begin(skipped), std::end(skipped),
                                          [&](const auto &s) { return startsWithAt(bytes, i, s.open); });
        if (section != std::end(skipped)) {
            // The search starts after the opener, so that `<!-->` cannot close itself with its own
            // dashes.
            const qsizetype close = bytes.indexOf(section->close, i + section->open.size());
            if (close < 0)
                return u"XML property list ends inside "_s + section->what;
            i = close + section->close.size();
            continue;
        }
        const qsizetype end = tagEnd(bytes, i + 1);
        if (end < 0)
            return u"XML property list ends inside a tag"_s;
        // Comments and CDATA were handled above, so what still starts with "<!" is a declaration.
        // The '[' of an internal subset comes before any '>' inside it, so the slice holds it even
        // when `end` is only the end of an inner declaration.
        if (startsWithAt(bytes, i, "<!")) {
            // Only a plain document type declaration may pass: an internal subset can
            // declare entities that expand without bound.
            if (!startsWithAt(bytes, i, "<!DOCTYPE") || QByteArrayView(bytes).sliced(i, end - i).contains('['))
                return u"XML property list declares entities or an internal document type subset; refused"_s;
            i = end + 1;
            continue;
        }
        const bool closing = bytes.at(i + 1) == '/';
        qsizetype nameEnd = i + (closing ? 2 : 1);
        const qsizetype nameStart = nameEnd;
        while (nameEnd < end && !isNameEnd(bytes.at(nameEnd)))
            ++nameEnd;
        const QByteArrayView name = QByteArrayView(bytes).sliced(nameStart, nameEnd - nameStart);
        const bool container = name == "array" || name == "dict";
        if (closing) {
            if (container)
                --depth;
        } else {
            const bool selfClosing = bytes.at(end - 1) == '/';
            // `<plist><array><string/></array></plist>` counts two objects, the array and the
            // string: a limit of 2 lets it pass, a limit of 1 does not.
            if (name != "plist" && name != "key" && ++objects > limits.maxObjects)
                return u"XML property list holds more than %1 objects"_s.arg(limits.maxObjects);
            // A self-closing container has no closing tag to lower the depth again, so it counts
            // as an object but not as a level.
            if (container && !selfClosing && ++depth > limits.maxDepth)
                return u"XML property list is nested deeper than %1 levels"_s.arg(limits.maxDepth);
        }
        i = end + 1;
    }
    return {};
}
