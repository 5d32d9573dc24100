// Choosing the lamps a preset affects: the panel shows every lamp with its selection
// box ticked as the preset's flags say, and a pop-over applies or cancels the choice.
#include "presets/PresetController.h"

#include "colour/AppPopover.h"
#include "engine/RecordKeys.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "panel/LampControlStrip.h"
#include "panel/LayoutManager.h"
#include "panel/ManualController.h"
#include "panel/StripContainer.h"
#include "presets/PresetManagementWindow.h"
#include "presets/PresetRecord.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Null only forgets the earlier pop-over. Otherwise the content is built without a parent and
// handed over by setContentView once its layout and buttons are complete.
void PresetController::setInclusionPopover(AppPopover *popover)
{
    m_presetInclusionPopover = popover;
    if (!popover)
        return;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *text = new QLabel(u"Tick the lamps this preset affects."_s, content);
    text->setWordWrap(true);
    column->addWidget(text);
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(u"Cancel"_s, content);
    auto *apply = new QPushButton(u"Apply"_s, content);
    apply->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    column->addLayout(buttons);
    // Both buttons end in editPresetInclusionPopoverClose() and differ only in the tag they pass.
    connect(cancel, &QPushButton::clicked, this, [this] { editPresetInclusionPopoverClose(0); });
    connect(apply, &QPushButton::clicked, this, [this] { editPresetInclusionPopoverClose(1); });
    popover->setContentView(content);
}

void PresetController::editPresetInclusionStep1()
{
    const std::optional<int> row = selectedRow();
    if (!row)
        return;
    const PlistDict preset = PresetRecord::presetList(m_defaults).at(*row).toDict();
    // Position and ID are set before the boxes are ticked, because
    // selectLampSelectionButtonsForPresetInclusion() finds its preset through them.
    m_inclusionPreset = *row;
    m_inclusionPresetID = preset.value(PresetRecord::idKey);
    const QString name = preset.string(PresetRecord::nameKey);
    m_controller.navigate(u"Editing lamps affected by preset %1"_s.arg(name), 0, u"0"_s);
    selectLampSelectionButtonsForPresetInclusion();
    showEditPresetInclusionPopover();
}

// Both the position and the ID have to agree. With position 2 remembered, a list cut to two
// presets fails the range test, and a longer list with another ID at 2 fails the comparison. The
// ID is not searched for at other positions.
std::optional<PlistDict> PresetController::inclusionPreset(const PlistArray &presets) const
{
    if (m_inclusionPreset < 0 || m_inclusionPreset >= presets.size())
        return std::nullopt;
    const PlistDict preset = presets.at(m_inclusionPreset).toDict();
    if (!(preset.value(PresetRecord::idKey) == m_inclusionPresetID))
        return std::nullopt;
    return preset;
}

void PresetController::selectLampSelectionButtonsForPresetInclusion()
{
    const std::optional<PlistDict> chosen = inclusionPreset(PresetRecord::presetList(m_defaults));
    if (!chosen)
        return;
    // Starting from no selection leaves a lamp that the preset does not hold unticked.
    m_controller.deselectAndShowAllLampSelectionButtons();
    const PlistDict &preset = *chosen;
    const bool hasInclusion = preset.contains(PresetRecord::inclusionKey);
    const PlistArray inclusion = preset.array(PresetRecord::inclusionKey);
    const QStringList lampIDs = PresetRecord::lampIDs(preset.array(PresetRecord::stripsKey));
    const QHash<QString, LampControlStrip *> strips = lampStripsByID();
    // The flags run parallel to lampIDs(), not to the strips on show. With flags true, false and
    // three lamps, the third (k = 2) has no flag and is ticked. A preset without the inclusion key
    // has every lamp on show ticked.
    for (qsizetype k = 0; k < lampIDs.size(); ++k) {
        LampControlStrip *strip = strips.value(lampIDs.at(k));
        if (!strip)
            continue;
        strip->setSelected(!hasInclusion || k >= inclusion.size() || inclusion.at(k).toBool());
        strip->showSelectedButton(true);
    }
}

void PresetController::showEditPresetInclusionPopover()
{
    StripContainer *container = m_controller.controlPanelContentView();
    const LayoutManager *layout = m_layoutManager;
    if (!m_presetInclusionPopover || !container || !layout)
        return;
    m_presetInclusionPopover->showRelativeToRectOfViewPreferredEdge(layout->getRectFormakeGroupPopover(), container,
                                                                    Qt::RightEdge);
}

void PresetController::editPresetInclusionPopoverClose(int tag)
{
    if (m_presetInclusionPopover)
        m_presetInclusionPopover->performClose();
    if (tag == 0) {
        m_inclusionPreset = -1;
        m_controller.unNavigate();
        return;
    }
    // The remembered position is cleared only after this call, since inclusionPreset() finds
    // nothing at -1. The ticked strips are collected before unNavigate() and the hiding of the
    // boxes.
    editPresetInclusion(m_controller.getSelectedLampStrips());
    m_inclusionPreset = -1;
    m_controller.unNavigate();
    m_controller.hideAllSelectionButtons();
}

void PresetController::editPresetInclusion(const QList<LampControlStrip *> &strips)
{
    // Applying with no lamp ticked leaves the preset as it was, so a preset affecting no lamp
    // cannot be made here.
    if (strips.isEmpty())
        return;
    // The list is read again here, as it may have been replaced while the pop-over was open.
    PlistArray presets = PresetRecord::presetList(m_defaults);
    const std::optional<PlistDict> chosen = inclusionPreset(presets);
    if (!chosen) {
        logLine(LogLevel::Error, u"the preset whose lamps were being chosen is no longer stored; nothing stored"_s);
        return;
    }
    PlistDict preset = *chosen;
    PlistArray entries = preset.array(PresetRecord::stripsKey);
    PlistArray flags;
    QSet<QString> known;
    const QHash<QString, LampControlStrip *> shown = lampStripsByID();
    // One new flag per recorded lamp, in lampIDs() order. For lamps A, B, C with B unticked and C
    // without a strip on show, the flags become true, false, true.
    for (const QString &lampID : PresetRecord::lampIDs(entries)) {
        const LampControlStrip *strip = shown.value(lampID);
        flags.append(strip ? strip->isSelected() : true);
    }
    for (const PlistValue &entry : entries.values())
        known.insert(entry.toDict().string(RecordKeys::idKey));
    // Ticked lamps that the preset lacks are added with their present state, entry and flag
    // together. Ticking D as well in the example above gives true, false, true, true.
    for (const LampControlStrip *strip : strips) {
        if (known.contains(strip->getID()))
            continue;
        entries.append(strip->getDictionary());
        flags.append(true);
        // Noting the ID at once keeps a second strip of the same lamp from adding it twice.
        known.insert(strip->getID());
    }
    preset.insert(PresetRecord::stripsKey, entries);
    preset.insert(PresetRecord::inclusionKey, flags);
    PresetRecord::storePresetList(m_defaults, presets);
}
