/*
 * Turns JSON object text into a nested dictionary by splitting it, without a full parse. Each
 * level strips its outer brackets and braces, rewrites its own top-level commas as a separator
 * character, splits there and cuts each piece at its first colon; a value that opens with a brace
 * goes through the same steps one level down. A refusal at any level travels up as false, and the
 * entry function then discards everything read so far.
 */
#include "engine/JsonReader.h"

#include "foundation/Log.h"

#include <QStringView>

using namespace Qt::StringLiterals;

namespace {

constexpr QChar entrySeparator = u'|';

bool isBracketOrBrace(QChar c)
{
    return c == u'[' || c == u'{' || c == u'}' || c == u']';
}

bool isQuoteOrBlank(QChar c)
{
    return c == u'"' || c.isSpace();
}

template <typename Predicate>
QStringView trimmed(QStringView text, Predicate trims)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && trims(text[begin]))
        ++begin;
    while (end > begin && trims(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// The text with every comma that separates two top-level entries replaced by the
// entry separator.
QString markEntrySeparators(QStringView text)
{
    QString marked;
    marked.reserve(text.size());
    bool inQuotes = false;
    bool inBrackets = false;
    int depth = 0;
    for (QChar c : text) {
        if (c == u'"')
            inQuotes = !inQuotes;
        else if (c == u'[')
            inBrackets = true;
        else if (c == u']')
            inBrackets = false;
        else if (c == u'{')
            ++depth;
        else if (c == u'}')
            --depth;
        else if (c == u',' && !inQuotes && !inBrackets && depth < 1)
            c = entrySeparator;
        marked.append(c);
    }
    return marked;
}

// Reads one record; `depth` is 1 for the outermost. Returns false, leaving `record`
// partly filled, when a record would lie deeper than the bound.
bool readRecord(QStringView text, int depth, PlistDict &record)
{
    // Bounds the recursion: with the limit of 32, the 32nd level is still read and the next one
    // down is refused.
    if (depth > maximumJsonRecordDepth)
        return false;

    // Trimming takes a whole run of closers: {"a":{"b":1}} becomes "a":{"b":1, so the depth count
    // ends at 1, which does no harm as no comma follows. The pieces are views into `marked`, so it
    // must outlive the loop and the nested calls.
    const QString marked = markEntrySeparators(trimmed(text, isBracketOrBrace));
    for (QStringView piece : QStringView(marked).split(entrySeparator)) {
        // Only the first colon divides key from value, so a value such as 5:27:14 keeps its own
        // colons.
        const qsizetype colon = piece.indexOf(u':');
        if (colon < 0)
            continue;
        const QString key = trimmed(piece.first(colon), isQuoteOrBlank).toString();
        const QStringView value = trimmed(piece.sliced(colon + 1), isQuoteOrBlank);
        if (value.startsWith(u'{')) {
            PlistDict nested;
            if (!readRecord(value, depth + 1, nested))
                return false;
            record.insert(key, nested);
        } else {
            record.insert(key, value.toString());
        }
    }
    return true;
}

} // namespace

PlistDict dictionaryOfDictionariesFromJSON(const QString &text)
{
    if (text.size() > maximumJsonTextLength) {
        logLine(LogLevel::Error, u"JSON text of %1 characters is longer than %2; read as an empty record"_s
                                     .arg(text.size())
                                     .arg(maximumJsonTextLength));
        return {};
    }
    PlistDict record;
    if (!readRecord(text, 1, record)) {
        logLine(LogLevel::Error,
                u"JSON text nests records deeper than %1; read as an empty record"_s.arg(maximumJsonRecordDepth));
        return {};
    }
    return record;
}
