/*
 * Shows release notes, given as raw bytes, in a read-only text view. showNotes() turns down notes
 * that are too large, in RTF or undecodable before it touches the document, so a refusal leaves
 * the previous text in place.
 */
#include "app/ReleaseNotesView.h"

#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// A document whose resources all come back empty, so that no file or URL named in the
// notes is read.
class ResourcelessDocument final : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

} // namespace

ReleaseNotesView::ReleaseNotesView(QWidget *parent)
    : QTextEdit(parent)
{
    setDocument(new ResourcelessDocument(this));
    setReadOnly(true);
    setUndoRedoEnabled(false);
}

bool ReleaseNotesView::showNotes(const QByteArray &notes, QString *error)
{
    const auto refuse = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    // Notes of exactly maxBytes are still accepted.
    if (notes.size() > maxBytes)
        return refuse(u"the notes are larger than %1 bytes"_s.arg(maxBytes));
    if (notes.trimmed().startsWith("{\\rtf"))
        return refuse(u"RTF notes cannot be shown"_s);
    // The encoding comes from a byte order mark or an HTML charset declaration, with UTF-8 when
    // there is none or Qt does not support it.
    QStringDecoder decoder(QStringConverter::encodingForHtml(notes).value_or(QStringConverter::Utf8));
    const QString text = decoder.decode(notes);
    if (decoder.hasError())
        return refuse(u"the notes are not text in a known encoding"_s);

    if (Qt::mightBeRichText(text))
        setHtml(text);
    else
        setPlainText(text);
    // Replaces the character colours set by the notes, so that black text written for a white page
    // stays readable on a dark palette. Merging keeps bold, links and sizes.
    QTextCharFormat colours;
    colours.setForeground(palette().color(QPalette::Text));
    colours.setBackground(Qt::transparent);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(colours);
    return true;
}

QVariant ReleaseNotesView::loadResource(int, const QUrl &)
{
    return {};
}
