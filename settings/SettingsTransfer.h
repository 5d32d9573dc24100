#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class AlertPresenter;
class DefaultsBindings;
class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class SettingsFilePicker;
class UserDefaults;

// Export Settings… and Import Settings…: the presets, effects, schedules and hot-key
// assignments written to one property-list file, and such a file read back in place
// of them. An import is checked whole before anything of it is stored (see
// SettingsFile::checkImport), then stored in one change; the lists and tables that
// show what it replaced follow the store, and the preset menus and hot keys are
// rebuilt through the hooks. Main thread only.
class SettingsTransfer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsTransfer)

public:
    // What the other parts of the application do around an import; a missing one is
    // left out.
    struct Hooks
    {
        // Stores the schedules as they are now, before an export reads them or an
        // import replaces them.
        std::function<void()> saveSchedules;
        // Once the file's settings are stored, and the lists and tables that follow the
        // store have taken them up, in this order: the preset menus and hot-key pop-ups
        // rebuilt from the presets and hot-key assignments together; the schedules
        // replaced from the store whether or not the file held any, so that a new
        // schedule never kept goes with the list it was made in; then the imported
        // assignments registered from the pop-ups.
        std::function<void()> populatePresetPullDown;
        std::function<void()> reloadSchedules;
        std::function<void()> registerHotKeys;
    };

    // `window` carries the dialogs; the picker is the file dialogs unless set.
    SettingsTransfer(UserDefaults &defaults, AlertPresenter &alerts, QWidget *window, QObject *parent = nullptr);
    ~SettingsTransfer() override;

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    // Not owned; must outlive this object.
    void setAlerts(AlertPresenter &alerts) { m_alerts = &alerts; }
    // Not owned; must outlive this object. Null puts the file dialogs back.
    void setPicker(SettingsFilePicker *picker);

    // The menu items: closes `senderWindow` (when given), then exports once the
    // current event is done.
    void exportMenuItem(QWidget *senderWindow = nullptr);
    // Imports once the current event is done.
    void importMenuItem();

    // Stores the schedules, asks where to write, then writes the export there in one
    // step. False when the user cancelled or the write failed (which is told in an
    // alert).
    bool exportSettings();
    // Asks for a ".plist" file and for confirmation, stores the schedules, then stores
    // what the file holds. False when nothing was imported, or when the settings store
    // could not save it (which the store announces).
    bool importSettings();

    // A "File" menu with the two items.
    QMenu *addFileMenuTo(QMenuBar *menuBar);
    // A preferences page: a check box per export option, bound through `bindings`, and
    // the two buttons; the export button closes the page's window first.
    QWidget *makePreferencesPage(DefaultsBindings &bindings);

private:
    void tellImportFailed(const QString &path, const QString &reason);
    void refreshAfterImport();

    UserDefaults &m_defaults;
    AlertPresenter *m_alerts;
    QPointer<QWidget> m_window;
    std::unique_ptr<SettingsFilePicker> m_fileDialogs;
    SettingsFilePicker *m_picker;
    Hooks m_hooks;
    QAction *m_exportAction;
    QAction *m_importAction;
};
