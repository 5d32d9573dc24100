#pragma once

#include "settings/SettingsFilePicker.h"

#include <QString>

#include <optional>

// In place of the file dialogs: answers with the paths it is given, and keeps the
// suggested name it was offered.
class ScriptedPicker final : public SettingsFilePicker
{
public:
    std::optional<QString> chooseExportLocation(QWidget *, const QString &suggestedName) override
    {
        suggested = suggestedName;
        return exportPath;
    }
    std::optional<QString> chooseImportFile(QWidget *) override { return importPath; }

    std::optional<QString> exportPath;
    std::optional<QString> importPath;
    QString suggested;
};
