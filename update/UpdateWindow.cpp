/*
 * Lays out the update dialog and switches its busy state, leaving the buttons for its owner to
 * connect. The facts sit above the notes, which take the spare height, with the controls in a row
 * below. The progress bar's visibility is the class's only record of a running download.
 */
#include "update/UpdateWindow.h"

#include "update/ReleaseNotesView.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

UpdateWindow::UpdateWindow(QWidget *parent)
    : QDialog(parent)
    , m_version(new QLabel)
    , m_releaseDate(new QLabel)
    , m_notes(new ReleaseNotesView)
    , m_checkBox(new QCheckBox(u"Check for updates automatically"_s))
    , m_progress(new QProgressBar)
    , m_download(new QPushButton(u"Download"_s))
    , m_visit(new QPushButton(u"Visit Web Page"_s))
    , m_close(new QPushButton(u"Close"_s))
{
    setWindowTitle(u"A New Version of Glowmere Is Available"_s);
    // The feed's texts are shown as they are, never as markup.
    m_version->setTextFormat(Qt::PlainText);
    m_releaseDate->setTextFormat(Qt::PlainText);
    // An empty range makes the bar a moving busy indicator rather than a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setVisible(false);

    auto *facts = new QFormLayout;
    facts->addRow(u"Version:"_s, m_version);
    facts->addRow(u"Released:"_s, m_releaseDate);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_checkBox);
    buttons->addStretch(1);
    buttons->addWidget(m_progress);
    buttons->addWidget(m_visit);
    buttons->addWidget(m_close);
    buttons->addWidget(m_download);
    m_download->setDefault(true);

    // Installing the layout on the dialog makes it the parent of the widgets created without one,
    // so they are deleted with it.
    auto *column = new QVBoxLayout(this);
    column->addLayout(facts);
    column->addWidget(m_notes, 1);
    column->addLayout(buttons);
    resize(560, 420);
}

void UpdateWindow::setDownloading(bool downloading)
{
    m_progress->setVisible(downloading);
    m_download->setEnabled(!downloading);
}

bool UpdateWindow::isDownloading() const
{
    // isVisible() would be false whenever the dialog itself is hidden, even during a download.
    return m_progress->isVisibleTo(this);
}
