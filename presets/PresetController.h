#pragma once

#include "foundation/PlistValue.h"
#include "panel/LayoutManager.h"
#include "presets/PresetSheet.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class AlertPresenter;
class AppPopover;
class EngineRoom;
class LampControlStrip;
class ManualController;
class PresetManagementWindow;
class PresetMenus;

class QWidget;
class UserDefaults;

// The presets: saving the state of every lamp and zone as a new preset or over the
// last recalled one, recalling a preset with its transition, the lamps a preset
// affects, and the management window's renames, transitions and deletions. It works
// with the main controller, which keeps the last recalled preset and the strips, and
// owns the preset menus. Main thread only.
class PresetController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PresetController)

public:
    // `window` carries the sheets and the management window.
    PresetController(ManualController &controller, EngineRoom &engine, UserDefaults &defaults,
                     AlertPresenter &alerts, QWidget *window, QObject *parent = nullptr);
    ~PresetController() override;

    PresetMenus &menus() const { return *m_menus; }
    PresetManagementWindow &managementWindow() const { return *m_management; }
    PresetSheet &updateOrNewSheet() const { return *m_presetOption1Panel; }
    PresetSheet &namingSheet() const { return *m_presetNamingPanel; }

    // The pop-over asking which lamps a preset affects; its content is made here.
    void setInclusionPopover(AppPopover *popover);
    // Where the pop-over is placed.
    void setLayoutManager(LayoutManager *layoutManager) { m_layoutManager = layoutManager; }
    // The hot keys' part of a change of names or of the list: the pop-ups' choices, and
    // a rename carried into the assignments, each answered as the settings to store,
    // which are stored with the change of the list in one write.
    void setHotKeyHooks(std::function<PlistDict()> hotKeyPreferences,
                        std::function<PlistDict(const QString &oldName, const QString &newName)> updateHotkeysFor);
    // The clock that dates new presets (tests fix it).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // ---- saving ----
    // Offers to update the last recalled preset, or asks for a name for a new one.
    void savePresetStep1();
    void presetStep1PanelOK();
    void savePresetStep1CreateNew();
    void showPresetNamingPanel();
    void presetNamingPanelOK();
    void presetNamingPanelCancel();
    // A new preset of every lamp and zone; while the panel shows the zones of one lamp,
    // asks whether it covers that lamp only.
    void savePreset(const QString &name);
    void updatePreset();

    // ---- recall ----
    // Recalls the preset at `position` in "presets"; a position outside it does nothing.
    void implementPreset(int position);
    void restoreSavedPreset();

    // ---- lamps affected ----
    // Shows every lamp with its box ticked as the preset of the table's selected row has
    // it, and the pop-over; that preset is the one the choice is stored into, whichever
    // row is selected by then.
    void editPresetInclusionStep1();
    void selectLampSelectionButtonsForPresetInclusion();
    void showEditPresetInclusionPopover();
    // Tag 0 cancels; any other applies the ticked lamps.
    void editPresetInclusionPopoverClose(int tag);
    void editPresetInclusion(const QList<LampControlStrip *> &strips);

    // ---- management window ----
    void renamePreset();
    void deletePreset();
    // An edit of the table's "name" or "transition" cell of `row`.
    void setPresetName(int row, const QString &name);
    void setPresetTransition(int row, const QString &text);
    // After every change of names or of the list: hot-key choices stored and the menus
    // rebuilt. The table and the schedule targets follow the stored list themselves.
    void presetRefresh();

Q_SIGNALS:
    // A hot-key pop-up of the preset menus took a preset: the hot keys are to be
    // registered anew.
    void hotKeyChosen();

private:
    std::optional<int> selectedRow() const;
    // The preset whose lamps are being chosen, while it is still in `presets`.
    std::optional<PlistDict> inclusionPreset(const PlistArray &presets) const;
    // Stores the list, the hot-key choices and `with` in one change.
    void storePresets(const PlistArray &presets, PlistDict with = {});
    // The lamp strips on show by identifier, the first strip of each.
    QHash<QString, LampControlStrip *> lampStripsByID() const;

    ManualController &m_controller;
    EngineRoom &m_engine;
    UserDefaults &m_defaults;
    AlertPresenter &m_alerts;
    std::unique_ptr<PresetMenus> m_menus;
    std::unique_ptr<PresetManagementWindow> m_management;
    QPointer<PresetSheet> m_presetOption1Panel;
    QPointer<PresetSheet> m_presetNamingPanel;
    QPointer<AppPopover> m_presetInclusionPopover;
    QPointer<LayoutManager> m_layoutManager;
    std::function<PlistDict()> m_hotKeyPreferences;
    std::function<PlistDict(const QString &, const QString &)> m_updateHotkeysFor;
    std::function<QDateTime()> m_clock;
    // The preset whose lamps are being chosen: its position, -1 for none, kept in step
    // with deletions, and its "ID", against a list replaced meanwhile (an import).
    int m_inclusionPreset = -1;
    PlistValue m_inclusionPresetID;
};
