#include "update/ReleaseNotesView.h"

#include <QImage>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// A document whose resources all come back empty, so that no file or URL named in the
// notes is read. Each is empty of its own type: given no image at all, Qt's text layout
// opens an image's path itself, and a path naming a FIFO would hold the window still.
class ResourcelessDocument final : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl &) override
    {
        switch (type) {
        case ImageResource: {
            static const QImage blank = [] {
                QImage image(1, 1, QImage::Format_ARGB32);
                image.fill(Qt::transparent);
                return image;
            }();
            return blank;
        }
        case StyleSheetResource:
            return QString();
        default:
            return QByteArray();
        }
    }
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
    if (notes.size() > maxBytes)
        return refuse(u"the notes are larger than %1 bytes"_s.arg(maxBytes));
    if (notes.trimmed().startsWith("{\\rtf"))
        return refuse(u"RTF notes cannot be shown"_s);
    QStringDecoder decoder(QStringConverter::encodingForHtml(notes).value_or(QStringConverter::Utf8));
    const QString text = decoder.decode(notes);
    if (decoder.hasError())
        return refuse(u"the notes are not text in a known encoding"_s);

    if (Qt::mightBeRichText(text))
        setHtml(text);
    else
        setPlainText(text);
    QTextCharFormat colours;
    colours.setForeground(palette().color(QPalette::Text));
    colours.setBackground(Qt::transparent);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(colours);
    return true;
}
