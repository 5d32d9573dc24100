#pragma once

#include <QTextEdit>

// The update window's release notes: read-only, shown as rich text (HTML) or plain
// text as the data itself says, in the palette's text colour on a clear background.
// Nothing the notes refer to is ever loaded: no image, style sheet or other resource,
// remote or local.
class ReleaseNotesView final : public QTextEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReleaseNotesView)

public:
    explicit ReleaseNotesView(QWidget *parent = nullptr);

    // The notes are at most this large.
    static constexpr qint64 maxBytes = 2 * 1024 * 1024;

    // Shows `notes`; false, with the reason in `error` and the view left as it was, when
    // it cannot be read as text.
    bool showNotes(const QByteArray &notes, QString *error = nullptr);
};
