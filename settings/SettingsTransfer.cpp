/*
 * Gives the user an export and an import of settings, reachable from a File menu and from buttons
 * on a preferences page. Both routes only queue the work, so the file dialogs and alerts open
 * after the click has been handled. An export stores the schedules, gathers the settings, asks for
 * a place and writes the file. An import settles the file and the user's consent before it reads
 * anything, and passes values to the settings store only when the check reports no error and
 * accepts at least one. The refresh hooks run after the store has been changed.
 */
#include "settings/SettingsTransfer.h"

#include "foundation/AlertPresenter.h"
#include "foundation/Log.h"
#include "foundation/PlistFile.h"
#include "foundation/SettingKind.h"
#include "foundation/UserDefaults.h"
#include "settings/DefaultsBindings.h"
#include "settings/FileDialogPicker.h"
#include "settings/SettingsFile.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

struct ExportOption
{
    // A reference, not a copy: the string named here must outlive the table, which lasts until the
    // program ends.
    const QString &key;
    QString title;
};

const std::array<ExportOption, 4> &exportOptions()
{
    static const std::array<ExportOption, 4> options{{
        {SettingsFile::exportPresetsKey, u"Presets"_s},
        {SettingsFile::exportEffectsKey, u"Effects"_s},
        {SettingsFile::exportSchedulesKey, u"Schedules"_s},
        {SettingsFile::exportHotkeysKey, u"Hot-key assignments"_s},
    }};
    return options;
}

const QString importTitle = u"Import Settings"_s;

void logCancelled(int answer) { logLine(LogLevel::Detailed, u"button wasn't the first one, was %1"_s.arg(answer)); }

// The file's name as the user knows it, for an alert.
QString shownName(const QString &path) { return QFileInfo(path).fileName(); }

} // namespace

// m_picker is initialised from m_fileDialogs, so the header must keep declaring m_fileDialogs
// first. Both actions are children of this object, whichever menus show them.
SettingsTransfer::SettingsTransfer(UserDefaults &defaults, AlertPresenter &alerts, QWidget *window, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_alerts(&alerts)
    , m_window(window)
    , m_fileDialogs(std::make_unique<FileDialogPicker>())
    , m_picker(m_fileDialogs.get())
    , m_exportAction(new QAction(u"Export Settings…"_s, this))
    , m_importAction(new QAction(u"Import Settings…"_s, this))
{
    // The lambda drops the signal's checked flag and leaves senderWindow null, so the menu item
    // closes no window.
    connect(m_exportAction, &QAction::triggered, this, [this] { exportMenuItem(); });
    connect(m_importAction, &QAction::triggered, this, &SettingsTransfer::importMenuItem);
}

// Defined here because the header only forward-declares SettingsFilePicker, and the unique_ptr
// needs the complete type to delete it.
SettingsTransfer::~SettingsTransfer() = default;

void SettingsTransfer::setPicker(SettingsFilePicker *picker) { m_picker = picker ? picker : m_fileDialogs.get(); }

QMenu *SettingsTransfer::addFileMenuTo(QMenuBar *menuBar)
{
    QMenu *file = menuBar->addMenu(u"File"_s);
    file->addAction(m_exportAction);
    file->addAction(m_importAction);
    return file;
}

// The page is returned without a parent, so the caller must place or delete it. Its boxes and
// buttons become its children through the layouts.
QWidget *SettingsTransfer::makePreferencesPage(DefaultsBindings &bindings)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->addWidget(new QLabel(u"Export Settings… writes:"_s));
    for (const ExportOption &option : exportOptions()) {
        auto *box = new QCheckBox(option.title);
        box->setObjectName(option.key);
        bindings.bind(box, option.key);
        column->addWidget(box);
    }
    auto *buttons = new QHBoxLayout;
    auto *exportButton = new QPushButton(m_exportAction->text());
    exportButton->setObjectName(u"exportButton"_s);
    // The window is looked up at the click: while the page is being built it has no parent, and
    // window() would give the page itself.
    connect(exportButton, &QPushButton::clicked, this, [this, page] { exportMenuItem(page->window()); });
    auto *importButton = new QPushButton(m_importAction->text());
    importButton->setObjectName(u"importButton"_s);
    connect(importButton, &QPushButton::clicked, this, &SettingsTransfer::importMenuItem);
    buttons->addWidget(exportButton);
    buttons->addWidget(importButton);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    return page;
}

void SettingsTransfer::exportMenuItem(QWidget *senderWindow)
{
    if (senderWindow)
        senderWindow->close();
    // Using this object as the context drops the queued call if the object is destroyed first.
    QMetaObject::invokeMethod(this, [this] { exportSettings(); }, Qt::QueuedConnection);
}

void SettingsTransfer::importMenuItem()
{
    QMetaObject::invokeMethod(this, [this] { importSettings(); }, Qt::QueuedConnection);
}

bool SettingsTransfer::exportSettings()
{
    // The file holds the schedules the window shows, edits not yet stored included.
    if (m_hooks.saveSchedules)
        m_hooks.saveSchedules();
    // Cancelling the dialog below writes no file, but the schedules stay stored.
    const PlistDict exported = SettingsFile::exportedSettings(m_defaults);
    const std::optional<QString> chosen = m_picker->chooseExportLocation(m_window, SettingsFile::suggestedName);
    if (!chosen) {
        logCancelled(0);
        return false;
    }
    // Only the text after the last dot counts as the suffix: "home.v2" becomes "home.v2.plist",
    // while "home.plist" is kept.
    QString path = *chosen;
    // The only file type offered: a name typed without it gets it.
    if (QFileInfo(path).suffix() != SettingsFile::extension)
        path += u'.' + SettingsFile::extension;

    QString error;
    // Empty bytes mean the conversion failed, and the write is then not tried. Both steps report
    // into the same error, so the alert gives the reason of the one that failed.
    const QByteArray bytes = PlistFile::toXmlOrBinary(exported, &error);
    if (!bytes.isEmpty() && PlistFile::writeFileAtomically(path, bytes, &error))
        return true;
    logLine(LogLevel::Error, u"Unsuccessful exporting data to %1"_s.arg(QUrl::fromLocalFile(path).toString()));
    m_alerts->runModalAlert(u"Export Settings"_s,
                           u"The settings could not be written to \"%1\": %2"_s.arg(shownName(path), error),
                           {u"OK"_s});
    return false;
}

bool SettingsTransfer::importSettings()
{
    const std::optional<QString> path = m_picker->chooseImportFile(m_window);
    if (!path)
        return false;
    // A wrong suffix is only logged, with no alert, and the user is not asked to confirm.
    if (QFileInfo(*path).suffix() != SettingsFile::extension) {
        logLine(LogLevel::Ordinary, u"Import: \"%1\" is not a .plist file; nothing imported"_s.arg(
                                        SettingKinds::printable(shownName(*path))));
        return false;
    }
    // The answer is the index of the button: 0 is OK and goes on, 1 is Cancel and stops here.
    const int answer =
        m_alerts->runModalAlert(importTitle,
                               u"Are you sure you want to import the data contained in the chosen file, replacing "
                               "presets, schedules, effects and some settings?"_s,
                               {u"OK"_s, u"Cancel"_s}, 1); // Return leaves the settings as they are
    if (answer != 0) {
        logCancelled(answer);
        return false;
    }
    // Runs after the consent, so a cancelled import leaves the stored schedules alone, and before
    // setValues, so the old schedules cannot overwrite imported ones.
    if (m_hooks.saveSchedules)
        m_hooks.saveSchedules();

    const PlistReadResult read = PlistFile::readFile(*path);
    if (!read.ok()) {
        logLine(LogLevel::Error, u"there are no settings within the chosen file"_s);
        logLine(LogLevel::Error, u"Import: %1"_s.arg(read.error));
        tellImportFailed(*path, read.error);
        return false;
    }
    const SettingsFile::ImportCheck check = SettingsFile::checkImport(read.value);
    // Logged before the error is looked at, so the skipped entries are on record even when the
    // import is refused.
    for (const QString &line : check.skipped)
        logLine(LogLevel::Error, line);
    if (!check.error.isEmpty()) {
        // A dictionary that was refused is logged with its reason; a file whose root is any other
        // kind of value is logged as holding no settings.
        logLine(LogLevel::Error, read.value.isDict() ? u"Import: nothing imported: %1"_s.arg(check.error)
                                                     : u"there are no settings within the chosen file"_s);
        tellImportFailed(*path, check.error);
        return false;
    }
    // Without this stop, a file with nothing usable would go on to the refresh and be logged as an
    // import of 0 settings.
    if (check.accepted.isEmpty()) {
        logLine(LogLevel::Error, u"there are no settings within the chosen file"_s);
        tellImportFailed(*path, u"it holds no settings that an import changes"_s);
        return false;
    }
    // The store tells the user of a save that failed; what it keeps for the run is shown.
    const bool saved = m_defaults.setValues(check.accepted);
    // Comes before the test of saved: after a failed save the hooks still run, and the result is
    // false although the new values are in use.
    refreshAfterImport();
    if (!saved) {
        logLine(LogLevel::Error, u"Import: the settings of \"%1\" could not be saved"_s.arg(
                                     SettingKinds::printable(shownName(*path))));
        return false;
    }
    logLine(LogLevel::Ordinary, u"Import: %1 settings imported"_s.arg(check.accepted.size()));
    return true;
}

// The reason is set before a full stop, so it should be a phrase without one. Giving arg() both
// strings at once fills the places in one pass, so a "%2" in a file name stays as it is.
void SettingsTransfer::tellImportFailed(const QString &path, const QString &reason)
{
    m_alerts->runModalAlert(importTitle, u"Nothing was imported from \"%1\": %2."_s.arg(shownName(path), reason),
                           {u"OK"_s});
}

void SettingsTransfer::refreshAfterImport()
{
    // Pointers spare copying the hooks. The order of the list is the order of the calls, and an
    // empty hook is passed over, since calling it would throw.
    for (const std::function<void()> *refresh :
         {&m_hooks.populatePresetPullDown, &m_hooks.reloadSchedules, &m_hooks.registerHotKeys}) {
        if (*refresh)
            (*refresh)();
    }
}
