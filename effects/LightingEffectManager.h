#pragma once

#include "colour/ColourPickerInterface.h"
#include "colour/PopoverInterface.h"
#include "colour/WindowAlerts.h"
#include "foundation/AlertPresenter.h"
#include "foundation/PlistValue.h"
#include "foundation/WeakDelegate.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class EffectStore;
class EffectsTableModel;
class LightingEffectController;
class QDialog;
class QTableView;
class QWidget;
class UserDefaults;

// The effects window: the stored effects listed by name, with buttons to add, edit and
// delete them; adding and editing happen in the effect editor, shown as a sheet on the
// window. Besides settings import, the only writer of the stored list "effects".
//
// Main thread only.
class LightingEffectManager final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LightingEffectManager)

public:
    inline static const QString UntitledEffectName = QStringLiteral("Untitled effect");

    explicit LightingEffectManager(UserDefaults &defaults, QObject *parent = nullptr);
    ~LightingEffectManager() override;

    // Brings the effects window to the front.
    void showEffects();
    // Clears the selection and opens the sheet for a new effect.
    void addMenuItem();
    // Opens the sheet for the selected effect or, with none selected, for a new one.
    void openPanel();
    // The sheet's buttons: OK stores the edited record, Cancel nothing.
    void OKPanel();
    void cancelPanel();
    // Deletes every record equal to the selected one, once the user confirms.
    void deleteMenuItem();
    // Appends `record` to the stored list. The table follows the stored list by itself.
    void addEffect(const PlistDict &record);
    // Reads the table anew from the store.
    void reloadTable();

    // The shared colour picker and its pop-over, for the editor's node markers.
    void setColourPicker(WeakDelegate<ColourPickerInterface> picker);
    void setPopover(WeakDelegate<PopoverInterface> popover);
    // Where the delete confirmation is asked; a message box over the window unless set.
    void setAlerts(WeakDelegate<AlertPresenter> alerts) { m_alerts.setPresenter(alerts); }

    QWidget *mainWindow() const { return m_mainWindow.get(); }
    QTableView *tableView() const { return m_tableView; }
    QDialog *editorWindow() const { return m_editorWindow; }
    LightingEffectController *controller() const { return m_controller; }
    // The stored record the open sheet edits, as it was loaded; none for a new effect.
    const std::optional<PlistDict> &effectBeingEdited() const { return m_effectBeingEdited; }

private:
    void buildWindow();
    // The row selected in the table, or -1.
    int selectedRow() const;
    void endSheet();

    UserDefaults &m_defaults;
    std::unique_ptr<EffectStore> m_store;
    std::unique_ptr<QWidget> m_mainWindow;
    EffectsTableModel *m_model = nullptr;
    QTableView *m_tableView = nullptr;
    QDialog *m_editorWindow = nullptr;
    LightingEffectController *m_controller = nullptr;
    WindowAlerts m_alerts;
    std::optional<PlistDict> m_effectBeingEdited;
};
