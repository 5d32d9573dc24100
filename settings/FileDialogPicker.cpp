/*
 * Asks the user for a settings file to write or to read. Both choosers set up a dialog starting in
 * the same folder and leave running it to chosenFile(), which waits until it closes and gives the
 * path, or nothing on cancel. No file is opened or written here.
 */
#include "settings/FileDialogPicker.h"

#include "settings/SettingsFile.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

QString startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents location can be reported without existing on disk, hence the check and the
    // fall back to the home folder.
    return QDir(documents).exists() ? documents : QDir::homePath();
}

std::optional<QString> chosenFile(QFileDialog &dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

std::optional<QString> FileDialogPicker::chooseExportLocation(QWidget *window, const QString &suggestedName)
{
    QFileDialog dialog(window, u"Export Settings"_s, startFolder());
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(u"Property lists (*.%1)"_s.arg(SettingsFile::extension));
    // Added when the user types a name without a suffix.
    dialog.setDefaultSuffix(SettingsFile::extension);
    dialog.selectFile(suggestedName);
    return chosenFile(dialog);
}

std::optional<QString> FileDialogPicker::chooseImportFile(QWidget *window)
{
    QFileDialog dialog(window, u"Select a file"_s, startFolder());
    // Blocks every window of the application, where the export dialog blocks only its parent's.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setLabelText(QFileDialog::Accept, u"Import"_s);
    // The second filter lets any existing file through, so a caller cannot rely on the extension.
    dialog.setNameFilters({u"Property lists (*.%1)"_s.arg(SettingsFile::extension), u"All files (*)"_s});
    return chosenFile(dialog);
}
