/*
 * Ties the lamp controls, the preset menus and the management window to the preset list in the
 * user defaults. Saving goes through two sheets and ends in updatePreset() for the last selected
 * preset or savePreset() for a new one; both capture the engine's lamps. The list is not cached
 * here: each operation reads it afresh and hands it to storePresets(), which writes it in one
 * change with the hot-key preferences. Presets are addressed by their position in the list, so a
 * removal also has to adjust the positions remembered elsewhere.
 */
#include "presets/PresetController.h"

#include "engine/EngineRoom.h"
#include "foundation/AlertPresenter.h"
#include "foundation/UserDefaults.h"
#include "panel/LampControlStrip.h"
#include "panel/ManualController.h"
#include "panel/StripType.h"
#include "presets/PresetManagementWindow.h"
#include "presets/PresetMenus.h"
#include "presets/PresetRecord.h"
#include "presets/PresetSheet.h"
#include "presets/PresetTableModel.h"

#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

PresetController::PresetController(ManualController &controller, EngineRoom &engine, UserDefaults &defaults,
                                   AlertPresenter &alerts, QWidget *window, QObject *parent)
    : QObject(parent), m_controller(controller), m_engine(engine), m_defaults(defaults), m_alerts(alerts),
      m_menus(std::make_unique<PresetMenus>(defaults)),
      m_management(std::make_unique<PresetManagementWindow>(new PresetTableModel(
          defaults,
          [this](int row, PresetTableModel::Column column, const QString &text) {
              if (column == PresetTableModel::NameColumn)
                  setPresetName(row, text);
              else if (column == PresetTableModel::TransitionColumn)
                  setPresetTransition(row, text);
          }))),
      m_presetOption1Panel(new PresetSheet(QString(), u"Update"_s, u"Create new"_s, false, window)),
      m_presetNamingPanel(new PresetSheet(u"Name of the new preset:"_s, u"OK"_s, u"Cancel"_s, true, window)),
      m_clock([] { return QDateTime::currentDateTime(); })
{
    // The first button is Update on one sheet and OK on the other. The second buttons differ in
    // kind: Create new leads on to the naming sheet, while Cancel ends the save.
    connect(m_presetOption1Panel, &PresetSheet::firstChosen, this, &PresetController::presetStep1PanelOK);
    connect(m_presetOption1Panel, &PresetSheet::secondChosen, this, &PresetController::savePresetStep1CreateNew);
    connect(m_presetNamingPanel, &PresetSheet::firstChosen, this, &PresetController::presetNamingPanelOK);
    connect(m_presetNamingPanel, &PresetSheet::secondChosen, this, &PresetController::presetNamingPanelCancel);
    connect(m_management->renameButton(), &QPushButton::clicked, this, &PresetController::renamePreset);
    connect(m_management->deleteButton(), &QPushButton::clicked, this, &PresetController::deletePreset);
    connect(m_management->inclusionButton(), &QPushButton::clicked, this,
            &PresetController::editPresetInclusionStep1);

    PresetMenus::Actions actions;
    actions.implementPreset = [this](int position) { implementPreset(position); };
    actions.allOn = [this] { m_controller.allOn(); };
    actions.allOff = [this] { m_controller.allOff(); };
    actions.showPresetManagement = [this] { m_management->makeKeyAndOrderFront(); };
    actions.registerHotKeys = [this] { Q_EMIT hotKeyChosen(); };
    m_menus->setActions(std::move(actions));
    m_menus->setStatusPresetSubMenu(controller.statusPresetSubMenu());
}

PresetController::~PresetController()
{
    // The sheets go with this object (or earlier, with their window).
    delete m_presetOption1Panel;
    delete m_presetNamingPanel;
}

// Both hooks are optional, and their callers test for an empty one. The first returns the hot-key
// settings to store now; the second takes a preset's old and new name and returns the settings
// that follow from the rename.
void PresetController::setHotKeyHooks(std::function<PlistDict()> hotKeyPreferences,
                                      std::function<PlistDict(const QString &, const QString &)> updateHotkeysFor)
{
    m_hotKeyPreferences = std::move(hotKeyPreferences);
    m_updateHotkeysFor = std::move(updateHotkeysFor);
}

// ---- saving ----

void PresetController::savePresetStep1()
{
    const PlistArray presets = PresetRecord::presetList(m_defaults);
    const int last = m_controller.lastSelectedPreset();
    // A position that is negative or past the end names no preset, so there is nothing to update
    // and the save goes straight to the naming sheet.
    if (last >= 0 && last < presets.size()) {
        m_presetOption1Panel->setMessage(
            u"Would you like to apply these changes to the last selected preset: '%1' - or create a new one?"_s.arg(
                presets.at(last).toDict().string(PresetRecord::nameKey)));
        m_presetOption1Panel->beginSheet();
        return;
    }
    showPresetNamingPanel();
}

void PresetController::presetStep1PanelOK()
{
    m_presetOption1Panel->endSheet();
    updatePreset();
}

void PresetController::savePresetStep1CreateNew()
{
    // This sheet is closed before the naming sheet opens on the same window.
    m_presetOption1Panel->endSheet();
    showPresetNamingPanel();
}

void PresetController::showPresetNamingPanel()
{
    // The sheet is reused, so it would otherwise show the name typed last time.
    m_presetNamingPanel->nameField()->clear();
    m_presetNamingPanel->beginSheet();
}

void PresetController::presetNamingPanelOK()
{
    m_presetNamingPanel->endSheet();
    savePreset(m_presetNamingPanel->nameField()->text());
}

void PresetController::presetNamingPanelCancel() { m_presetNamingPanel->endSheet(); }

// The new preset is appended, which leaves the positions of the existing ones unchanged. The
// question about zones comes up only while the controller is filtered to a multizone lamp;
// otherwise no inclusion list is written.
void PresetController::savePreset(const QString &name)
{
    const std::optional<NavigationFilter> &filter = m_controller.navigationFilter();
    bool zonesOnly = false;
    if (filter && filter->type == static_cast<int>(StripType::Zone)) {
        // The answer is the index of the chosen button: 0 is the multizone lamp alone.
        zonesOnly = m_alerts.runModalAlert(
                        QString(),
                        u"Would you like this new preset to include just the zones in the selected lamp, or all "
                        u"lamps? (You can change the 'lamps affected' later from the 'Manage presets' window)"_s,
                        {u"This multizone lamp"_s, u"All lights"_s}) == 0;
    }
    const PlistArray strips = PresetRecord::capture(m_engine.lightsArray());
    PlistArray presets = PresetRecord::presetList(m_defaults);
    // The existing presets are passed along with the time, so this has to be worked out from the
    // list before the new preset joins it. The same string goes under both identifier keys below.
    const QString identifier = PresetRecord::newIdentifier(presets, m_clock());

    PlistDict preset;
    preset.insert(PresetRecord::nameKey, name);
    preset.insert(PresetRecord::stripsKey, strips);
    preset.insert(PresetRecord::idKey, identifier);
    preset.insert(PresetRecord::integerIdKey, identifier);
    if (zonesOnly) {
        // One flag for each identifier from lampIDs(), in the same order: for lamps A, B and C
        // with the filter on B, the list is false, true, false.
        PlistArray inclusion;
        for (const QString &lampID : PresetRecord::lampIDs(strips))
            inclusion.append(lampID == filter->ID);
        preset.insert(PresetRecord::inclusionKey, inclusion);
    }
    presets.append(preset);
    storePresets(presets);
    presetRefresh();
}

// Replaces the captured lamps and keeps the preset's other entries, such as its name and
// identifier. The position is checked again here, because the list is read anew after the sheet
// was answered.
void PresetController::updatePreset()
{
    PlistArray presets = PresetRecord::presetList(m_defaults);
    const int last = m_controller.lastSelectedPreset();
    if (last < 0 || last >= presets.size())
        return;
    PlistDict preset = presets.at(last).toDict();
    const PlistArray strips = PresetRecord::capture(m_engine.lightsArray());
    // The lamps are captured in discovery order, which can differ from the order of the
    // last capture: each lamp keeps its own flag.
    if (preset.contains(PresetRecord::inclusionKey)) {
        // This has to come before the new strips are inserted: the old strips are what tells which
        // lamp each old flag belongs to.
        preset.insert(PresetRecord::inclusionKey,
                      PresetRecord::inclusionForStrips(preset.array(PresetRecord::stripsKey),
                                                       preset.array(PresetRecord::inclusionKey), strips));
    }
    preset.insert(PresetRecord::stripsKey, strips);
    presets.replace(last, preset);
    storePresets(presets);
    presetRefresh();
}

// ---- management window ----

std::optional<int> PresetController::selectedRow() const
{
    // The window's row is checked against the stored list, so a row past its end counts as no
    // selection and the buttons do nothing.
    const std::optional<int> row = m_management->selectedRow();
    if (!row || *row >= PresetRecord::presetList(m_defaults).size())
        return std::nullopt;
    return row;
}

void PresetController::renamePreset()
{
    if (const std::optional<int> row = selectedRow())
        m_management->editName(*row);
}

void PresetController::setPresetName(int row, const QString &name)
{
    PlistArray presets = PresetRecord::presetList(m_defaults);
    if (row < 0 || row >= presets.size())
        return;
    PlistDict preset = presets.at(row).toDict();
    // Read before the new name is inserted, because the hook needs both names.
    const QString oldName = preset.string(PresetRecord::nameKey);
    // What the hot-key pop-ups show now is stored with the rename, whose titles replace
    // the old ones there.
    const PlistDict renamed = m_updateHotkeysFor ? m_updateHotkeysFor(oldName, name) : PlistDict();
    preset.insert(PresetRecord::nameKey, name);
    storePresets(presets, renamed);
    // Only the pull-down is rebuilt: presetRefresh() would first store what m_hotKeyPreferences()
    // returns over the titles just written.
    m_menus->populatePresetPullDown();
}

void PresetController::setPresetTransition(int row, const QString &text)
{
    PlistArray presets = PresetRecord::presetList(m_defaults);
    if (row < 0 || row >= presets.size())
        return;
    presets.at(row).toDict().insert(PresetRecord::transitionKey, realFromText(text.trimmed()));
    storePresets(presets);
    presetRefresh();
}

void PresetController::deletePreset()
{
    const std::optional<int> row = selectedRow();
    if (!row)
        return;
    PlistArray presets = PresetRecord::presetList(m_defaults);
    // Fetched before the removal, since the question needs its name and the engine its identifier
    // afterwards.
    const PlistDict preset = presets.at(*row).toDict();
    const int answer = m_alerts.runModalAlert(
        u"Delete Preset"_s,
        u"are you sure you want to remove the preset %1"_s.arg(preset.string(PresetRecord::nameKey)),
        {u"OK"_s, u"Cancel"_s}, 1); // Return keeps it
    if (answer != 0)
        return;
    // Every later preset moves up by one: with row 2 removed, the preset at position 5 is now at
    // 4. The three remembered positions below are adjusted for that.
    presets.removeAt(*row);
    // What names a preset by its position goes on naming the same one.
    PlistDict alongside;
    const int soundTrigger = PresetRecord::soundTriggerPosition(m_defaults);
    // Written only when it changes, and in the same store as the shortened list, so the defaults
    // do not hold a new list with an old position.
    if (const int moved = PresetRecord::positionAfterRemoval(soundTrigger, *row); moved != soundTrigger)
        alongside.insert(PresetRecord::soundTriggerPresetKey, moved);
    storePresets(presets, alongside);
    // These two positions are kept in memory, not in the defaults, and are adjusted separately.
    m_controller.setLastSelectedPreset(PresetRecord::positionAfterRemoval(m_controller.lastSelectedPreset(), *row));
    m_inclusionPreset = PresetRecord::positionAfterRemoval(m_inclusionPreset, *row);
    m_menus->populatePresetPullDown();
    m_engine.deleteScene(preset.value(PresetRecord::idKey));
}

// Groups are left out. When several strips have the same identifier, the first one in the
// collection is kept.
QHash<QString, LampControlStrip *> PresetController::lampStripsByID() const
{
    QHash<QString, LampControlStrip *> strips;
    for (LampControlStrip *strip : m_controller.collection())
        if (!strip->isGroup() && !strips.contains(strip->getID()))
            strips.insert(strip->getID(), strip);
    return strips;
}

// Stores the current hot-key preferences, if there is a hook for them, and then rebuilds the
// preset menu. Callers store a changed list first.
void PresetController::presetRefresh()
{
    if (m_hotKeyPreferences)
        m_defaults.setValues(m_hotKeyPreferences());
    m_menus->populatePresetPullDown();
}

// Builds a single change in three layers, where a later one replaces equal keys of an earlier one:
// the current hot-key preferences, then `with`, then the preset list. If the hook still returns
// the title Evening for a key and `with` holds Night, Night is stored; neither can displace the
// list itself.
void PresetController::storePresets(const PlistArray &presets, PlistDict with)
{
    PlistDict change = m_hotKeyPreferences ? m_hotKeyPreferences() : PlistDict();
    for (const QString &key : with.keys())
        change.insert(key, with.value(key));
    change.insert(PresetRecord::presetsKey, presets);
    m_defaults.setValues(change);
}
