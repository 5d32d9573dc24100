/*
 * Keeps the schedule editor's controls in step with one another; the widgets of the view hold the
 * state, and the stored effects are read when needed. handleControl() is told which control
 * changed, reads the chosen kind from the view, and settles the layout, the effect list, the
 * colour controls and a clash between target and kind, in that order. When it changes a pop-up
 * itself it blocks that pop-up's signals, so one choice does not set off a second round.
 */
#include "schedules/ActionWindowController.h"

#include "colour/RBColorWell.h"
#include "effects/EffectRecord.h"
#include "effects/EffectStore.h"
#include "foundation/UserDefaults.h"
#include "schedules/ActionKind.h"
#include "schedules/ScheduleEditorView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

void setVisible(std::initializer_list<QWidget *> widgets, bool visible)
{
    for (QWidget *widget : widgets) {
        if (widget)
            widget->setVisible(visible);
    }
}

bool takesColour(int kind)
{
    return kind == 0 || kind == 1 || kind == 3;
}

} // namespace

ActionWindowController::ActionWindowController(ScheduleEditorView &view, const UserDefaults &defaults,
                                               QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_defaults(defaults)
{
}

ActionWindowController::~ActionWindowController() = default;

void ActionWindowController::handleControl(QWidget *sender)
{
    const ScheduleEditorControls &c = m_view.controls();
    const int kind = m_view.selectedKind();
    if (sender == c.actionPopup || sender == c.lampPopup)
        applyLayout(kind);
    if (sender == c.actionPopup) {
        const bool effect = kind == static_cast<int>(ActionKind::Effect);
        if (effect)
            fillEffects();
        setVisible({c.effectPopup, c.effectLabel}, effect);
    }
    // isHidden() asks about the box itself, whereas isVisible() would also be false while the
    // window is not shown.
    if (sender == c.colourBrightness && !c.colourBrightness->isHidden())
        setColourControlsVisible(c.colourBrightness->isChecked());
    if (sender == c.lampPopup) {
        const QString title = c.lampPopup->currentText();
        const int preset = static_cast<int>(ActionKind::Preset);
        if (title.startsWith(u"preset"_s)) {
            if (kind != preset) {
                // With the signal blocked, the call below is what brings the layout to kind 7. It
                // passes the Action pop-up as sender, so it cannot come back into this branch.
                const QSignalBlocker blocker(c.actionPopup);
                c.actionPopup->setCurrentIndex(m_view.indexOfKind(preset));
                // The controls follow the kind the target chose.
                handleControl(c.actionPopup);
            }
        } else if (kind == preset && (title.startsWith(u"group"_s) || title.startsWith(u"lamp"_s)
                                      || title.startsWith(u"location"_s) || title.startsWith(u"tag"_s))) {
            // With kind 7 chosen, a title such as "group: Hall" sends the pop-up back to its first
            // entry and the kind stays.
            const QSignalBlocker blocker(c.lampPopup);
            c.lampPopup->setCurrentIndex(0);
        }
    }
}

void ActionWindowController::applyLayout(int kind)
{
    const ScheduleEditorControls &c = m_view.controls();
    // Kinds 0 to 8 get the time fields that timesUsedBy() names: 4 shows both, 7 the on time, 6
    // the off time. Another value still shows the on time.
    const bool off = kind == 0 || kind == 2 || kind == 4 || kind == 6;
    const bool on = kind != 2 && kind != 6;
    setVisible({c.offTime, c.offTimeLabel, c.offTimeHelpLabel}, off);
    setVisible({c.onTime, c.onTimeLabel, c.onTimeHelpLabel}, on);
    c.onTimeLabel->setText(u"On"_s);
    setVisible({c.lampPopup, c.lampLabel}, kind != static_cast<int>(ActionKind::Listen));
    c.colourBrightness->setVisible(takesColour(kind));
    // Hiding the box does not untick it, so going from kind 1 to 2 and back restores the colour
    // controls.
    setColourControlsVisible(takesColour(kind) && c.colourBrightness->isChecked());
    c.vary->setVisible(kind != static_cast<int>(ActionKind::Listen));
}

void ActionWindowController::setColourControlsVisible(bool visible)
{
    const ScheduleEditorControls &c = m_view.controls();
    setVisible({c.brightness, c.colour, c.saturation, c.warmth, c.colourWell, c.colourLabel, c.brightnessLabel,
                c.saturationLabel, c.warmthLabel, c.colourBezel},
               visible);
}

void ActionWindowController::fillEffects()
{
    QComboBox *popUp = m_view.controls().effectPopup;
    // Without this, choosing the effect kind again would list the effects twice.
    popUp->clear();
    for (const PlistValue &entry : m_defaults.arrayForKey(EffectStore::EffectsKey).values())
        popUp->addItem(entry.toDict().value(EffectRecord::NameKey).toString());
}
