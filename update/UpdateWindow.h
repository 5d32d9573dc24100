#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class ReleaseNotesView;

// The update window: the published version and its release date, the release notes,
// the automatic-check box, a busy indicator for the download and the buttons to
// download the new version, visit its page and close. Its owner wires the buttons.
class UpdateWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateWindow)

public:
    explicit UpdateWindow(QWidget *parent = nullptr);

    QLabel *versionTextField() const { return m_version; }
    QLabel *releaseDateTextField() const { return m_releaseDate; }
    ReleaseNotesView *updateTextView() const { return m_notes; }
    QCheckBox *updateCheckCheckbox() const { return m_checkBox; }
    QPushButton *downloadButton() const { return m_download; }
    QPushButton *visitButton() const { return m_visit; }
    QPushButton *closeButton() const { return m_close; }

    // The busy indicator runs while a download does.
    void setDownloading(bool downloading);
    bool isDownloading() const;

private:
    QLabel *m_version;
    QLabel *m_releaseDate;
    ReleaseNotesView *m_notes;
    QCheckBox *m_checkBox;
    QProgressBar *m_progress;
    QPushButton *m_download;
    QPushButton *m_visit;
    QPushButton *m_close;
};
