#pragma once

#include <QString>

#include <optional>

class QWidget;

// Where the settings export goes and which file an import reads: the save and open
// dialogs behind one small interface, so that tests choose files without a dialog.
class SettingsFilePicker
{
public:
    virtual ~SettingsFilePicker() = default;

    // The location to write the export to, offering `suggestedName`; none when the user
    // cancelled.
    virtual std::optional<QString> chooseExportLocation(QWidget *window, const QString &suggestedName) = 0;
    // The one existing file to import; none when the user cancelled.
    virtual std::optional<QString> chooseImportFile(QWidget *window) = 0;
};
