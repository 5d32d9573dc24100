#pragma once

#include "console/Utf8StreamDecoder.h"

#include <QPlainTextEdit>

// The console: everything the process writes to standard error, as plain read-only
// text in the palette's text colour.
//
// Bytes arrive in chunks that may split a character; an unfinished sequence waits for
// the next chunk, and bytes that are not UTF-8 show as U+FFFD.
//
// The kept text is bounded: once it passes maximumCharacters(), the oldest whole lines
// are dropped. The newest line is always kept whole, however long it is.
class ConsoleView final : public QPlainTextEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConsoleView)

public:
    // About 8 MB of text in memory: some tens of thousands of log lines.
    static constexpr qsizetype defaultMaximumCharacters = 4 * 1024 * 1024;

    explicit ConsoleView(QWidget *parent = nullptr);
    ~ConsoleView() override;

    void appendBytes(const QByteArray &bytes);

    qsizetype maximumCharacters() const;
    void setMaximumCharacters(qsizetype count);

private:
    void dropOldestLines();

    Utf8StreamDecoder m_decoder;
    qsizetype m_maximumCharacters = defaultMaximumCharacters;
};
