#pragma once

#include "settings/SettingsFilePicker.h"

// The settings picker of the running application: a save dialog over the window,
// limited to property lists, and an open dialog titled "Select a file" that takes one
// existing file and confirms with "Import".
class FileDialogPicker final : public SettingsFilePicker
{
public:
    std::optional<QString> chooseExportLocation(QWidget *window, const QString &suggestedName) override;
    std::optional<QString> chooseImportFile(QWidget *window) override;
};
