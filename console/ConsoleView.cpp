/*
 * Appends decoded bytes at the end of the document, then trims it from the front to the character
 * limit. The decoder keeps state between calls, so chunks must arrive in stream order. A scroll
 * bar that stood at its bottom before the append is put back there afterwards, which keeps the
 * newest output in sight.
 */
#include "console/ConsoleView.h"

#include <QFontDatabase>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

ConsoleView::ConsoleView(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

ConsoleView::~ConsoleView() = default;

qsizetype ConsoleView::maximumCharacters() const { return m_maximumCharacters; }

void ConsoleView::setMaximumCharacters(qsizetype count)
{
    m_maximumCharacters = std::max<qsizetype>(count, 1);
    dropOldestLines();
}

void ConsoleView::appendBytes(const QByteArray &bytes)
{
    const QString text = m_decoder.decode(bytes);
    if (text.isEmpty())
        return;
    QScrollBar *bar = verticalScrollBar();
    const bool following = bar->value() == bar->maximum();
    // A separate cursor leaves the reader's own selection alone.
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    dropOldestLines();
    if (following)
        bar->setValue(bar->maximum());
}

void ConsoleView::dropOldestLines()
{
    QTextDocument *doc = document();
    // characterCount() counts one separator per line plus the closing one.
    qsizetype excess = doc->characterCount() - 1 - m_maximumCharacters;
    if (excess <= 0)
        return;
    const QTextBlock last = doc->lastBlock();
    QTextBlock block = doc->firstBlock();
    // With a limit of 4, the lines "ab", "cd" and "e" make 7 characters, an excess of 3; dropping
    // "ab" with its separator removes exactly that.
    while (excess > 0 && block.isValid() && block != last) {
        excess -= block.length();
        block = block.next();
    }
    if (block == doc->firstBlock())
        return;
    QTextCursor cursor(doc);
    cursor.setPosition(block.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}
