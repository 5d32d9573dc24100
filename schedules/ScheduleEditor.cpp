/*
 * Edits one schedule at a time in a popover, from filling the controls to writing them back and
 * saving the list. create() and openEditorForAction() first commit the schedule still open, then
 * make theirs m_currentItem, load it with setItem() and show the popover. Closing asks
 * popoverShouldClose(), which checks the times and calls finish(); popoverDidClose() afterwards
 * only warns about odd combinations. m_currentItem is set while a schedule is being edited, and
 * m_newItemState only while that schedule is a new one, so finish() can tell an untouched new
 * schedule from a changed one.
 */
#include "schedules/ScheduleEditor.h"

#include "colour/AppPopover.h"
#include "colour/RBColorWell.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "presets/PresetRecord.h"
#include "schedules/Action.h"
#include "schedules/ActionKind.h"
#include "schedules/ActionWindowController.h"
#include "schedules/ScheduleEditorView.h"
#include "schedules/ScheduleList.h"
#include "schedules/ScheduleTargetPopUp.h"
#include "schedules/ScheduleTime.h"
#include "schedules/SunTimes.h"
#include "schedules/SunTimesKeeper.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Blocks the slider's signals while it is set. Otherwise valueChanged would reach
// slidersChanged(), which would recolour the well from sliders of which some still hold their old
// values.
void setSliderQuietly(QSlider *slider, double value)
{
    const QSignalBlocker blocker(slider);
    slider->setValue(static_cast<int>(std::lround(value)));
}

bool titleIsPreset(const QString &title)
{
    return title.startsWith(u"preset"_s);
}

} // namespace

// The layout controller is built from *m_editorView, so the view must be declared before it in the
// class. The settings, the list and the sun times' keeper are held by reference and must outlive
// the editor.
ScheduleEditor::ScheduleEditor(ScheduleList &list, SunTimesKeeper &sunTimes, UserDefaults &defaults, QWidget *window,
                               QObject *parent)
    : QObject(parent)
    , m_list(list)
    , m_sunTimes(sunTimes)
    , m_defaults(defaults)
    , m_editorView(new ScheduleEditorView)
    , m_layoutController(new ActionWindowController(*m_editorView, defaults, this))
    , m_popover(new AppPopover(PopoverBehaviour::Transient, window))
{
    m_popover->setContentView(m_editorView);
    m_popover->setContentSize(ScheduleEditorView::ContentSize);
    m_popover->setAnimates(true);
    m_popover->setShouldClose([this](AppPopover *) { return popoverShouldClose(); });
    // The popover's closing is noticed through its Hide event, in eventFilter().
    m_popover->installEventFilter(this);
    connectEditor();
    // A schedule being edited belongs to the list that a reload replaces.
    connect(&list, &ScheduleList::aboutToReload, this, &ScheduleEditor::endEditingWithoutCommit);
}

ScheduleEditor::~ScheduleEditor() = default;

void ScheduleEditor::setColourwellPopover(WeakDelegate<PopoverInterface> popover)
{
    if (RBColorWell *well = m_editorView->controls().colourWell)
        well->setPopover(popover);
}

void ScheduleEditor::setColourPicker(WeakDelegate<ColourPickerInterface> picker)
{
    if (RBColorWell *well = m_editorView->controls().colourWell)
        well->setColourPicker(picker);
}

void ScheduleEditor::awakeFromNib()
{
    // With any colour picker type but 0 the well is removed, which is why the rest of the class
    // checks colourWell before using it. Otherwise the editor becomes the well's target, and
    // changes arrive in handleControl().
    if (m_defaults.integerForKey(RBColorWell::ColourPickerTypeKey) != 0)
        m_editorView->removeColourWell();
    else if (RBColorWell *well = m_editorView->controls().colourWell)
        well->setFilteredTarget(this);
}

bool ScheduleEditor::eventFilter(QObject *watched, QEvent *event)
{
    // A spontaneous hide comes from the window system, as when the window is minimised, and does
    // not mean that the popover was closed. The event is only watched here and goes on to its
    // normal handling.
    if (watched == m_popover && event->type() == QEvent::Hide && !event->spontaneous())
        popoverDidClose();
    return QObject::eventFilter(watched, event);
}

void ScheduleEditor::populateLampsPopUp()
{
    // Without targets the lists are empty, and the pop-up offers what the presets alone yield.
    const ScheduleTargetLists lists = m_targets ? m_targets->targetLists() : ScheduleTargetLists{};
    const QList<ScheduleTargetPopUp::Item> items =
        ScheduleTargetPopUp::items(lists, PresetRecord::presetList(m_defaults));
    QComboBox &popUp = *m_editorView->controls().lampPopup;
    // While a schedule is edited, a refill (every panel build makes one) must not
    // move it to another target.
    if (m_currentItem)
        ScheduleTargetPopUp::refill(popUp, items);
    else
        ScheduleTargetPopUp::populate(popUp, items);
}

void ScheduleEditor::connectEditor()
{
    const ScheduleEditorControls &c = m_editorView->controls();
    // activated and clicked are emitted for the user's actions only, so code that sets these
    // controls has to call the handler itself, as setItem() does. The sliders' valueChanged also
    // fires when code moves them, hence setSliderQuietly().
    connect(c.actionPopup, &QComboBox::activated, m_layoutController,
            [this, popUp = c.actionPopup] { m_layoutController->handleControl(popUp); });
    connect(c.lampPopup, &QComboBox::activated, m_layoutController,
            [this, popUp = c.lampPopup] { m_layoutController->handleControl(popUp); });
    connect(c.colourBrightness, &QCheckBox::clicked, m_layoutController,
            [this, box = c.colourBrightness] { m_layoutController->handleControl(box); });
    connect(c.linkSunriseSunset, &QCheckBox::clicked, this,
            [this, box = c.linkSunriseSunset] { handleControl(box); });
    for (QSlider *slider : {c.brightness, c.colour, c.saturation, c.warmth})
        connect(slider, &QSlider::valueChanged, this, [this, slider] { handleControl(slider); });
}

// ---- creating and editing ----

void ScheduleEditor::create(QWidget *view)
{
    // The controls are shared by all schedules, so the one still open must be committed before
    // setItem() overwrites them.
    finish();
    auto action = m_list.newAction();
    // Set before the controls are filled and the list is told, so that a refill of the lamps
    // pop-up from here on keeps the chosen target.
    m_currentItem = action;
    setItem(*action);
    // Listed from the start; it is stored once committed.
    m_list.addNewAction(action);
    // Taken after setItem(), so that it holds what the controls made of the new schedule, with
    // rounded sliders and filled-in sun times, and not the raw stored values. finish() compares
    // against it.
    m_newItemState = editorState();
    showEditor({}, view, Qt::RightEdge);
}

void ScheduleEditor::openEditorForAction(const std::shared_ptr<Action> &action, const QRectF &rect, QWidget *view,
                                          Qt::Edge edge)
{
    if (!action)
        return;
    // As in create(), the open schedule is committed first. m_newItemState is then empty, so this
    // schedule is not dropped for being unchanged.
    finish();
    m_currentItem = action;
    setItem(*action);
    showEditor(rect, view, edge);
}

void ScheduleEditor::showEditor(const QRectF &rect, QWidget *view, Qt::Edge edge)
{
    m_popover->showRelativeToRectOfViewPreferredEdge(rect, view, edge);
}

void ScheduleEditor::setItem(Action &action)
{
    const ScheduleEditorControls &c = m_editorView->controls();
    c.name->setText(action.objectForKey(ActionKeys::Name).toString());
    c.onTime->setText(action.objectForKey(ActionKeys::OnTime).toString());
    c.offTime->setText(action.objectForKey(ActionKeys::OffTime).toString());
    // Clears marks that a refused close may have left on the fields for another schedule.
    for (QLineEdit *field : {c.onTime, c.offTime})
        m_editorView->markTime(field, {});
    c.linkSunriseSunset->setChecked(action.objectForKey(ActionKeys::LinkSunriseSunset).toBool());
    // setChecked() does not emit clicked, so the handler is called by hand. It comes after the
    // times are set, because for a linked schedule it replaces them with the stored sun times.
    handleControl(c.linkSunriseSunset);
    for (std::size_t i = 0; i < c.weekdays.size(); ++i)
        c.weekdays[i]->setChecked(action.objectForKey(ActionKeys::Weekdays[i]).toBool());
    const double brightness = action.objectForKey(ActionKeys::Brightness).toReal();
    const double hue = action.objectForKey(ActionKeys::Colour).toReal();
    const double saturation = action.objectForKey(ActionKeys::Saturation).toReal();
    setSliderQuietly(c.brightness, brightness);
    setSliderQuietly(c.colour, hue);
    // The slider runs the other way from the stored value: a saturation of 200 puts it at 55, and
    // editedValues() turns 55 back into 200.
    setSliderQuietly(c.saturation, 255.0 - saturation);
    setSliderQuietly(c.warmth, action.objectForKey(ActionKeys::Warmth).toReal());
    // The well takes each part as a fraction from 0 to 1, while hue is stored up to 65535 and the
    // other two up to 255; a brightness of 51 becomes 0.2.
    if (c.colourWell)
        c.colourWell->setColor(WarmthColour::fromHsb(static_cast<float>(hue / 65535.0),
                                                     static_cast<float>(saturation / 255.0),
                                                     static_cast<float>(brightness / 255.0), 1.0f,
                                                     WarmthColour::Space::CalibratedRGB));
    c.vary->setChecked(action.objectForKey(ActionKeys::Vary).toBool());
    c.colourBrightness->setChecked(action.objectForKey(ActionKeys::ColourBrightness).toBool());
    c.actionPopup->setCurrentIndex(
        m_editorView->indexOfKind(static_cast<int>(action.objectForKey(ActionKeys::Kind).toInteger())));
    ScheduleTargetPopUp::selectTargetOf(*c.lampPopup, action);
    // The layout depends on the chosen kind, and setCurrentIndex() does not emit activated, so the
    // layout controller is told directly.
    m_layoutController->handleControl(c.actionPopup);
    if (m_editorView->selectedKind() != static_cast<int>(ActionKind::ChangeColour))
        m_layoutController->handleControl(c.colourBrightness);
    if (const PlistValue effectID = action.objectForKey(ActionKeys::EffectID); !effectID.isNull()) {
        // The pop-up lists effects by name while the schedule stores an ID. A name that is not
        // listed gives -1, which clears the pop-up's selection.
        if (const auto name = Action::effectNameFromID(m_defaults, effectID.toString()))
            c.effectPopup->setCurrentIndex(c.effectPopup->findText(*name, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
}

// ---- the controls ----

void ScheduleEditor::handleControl(QWidget *control)
{
    const ScheduleEditorControls &c = m_editorView->controls();
    if (control == c.linkSunriseSunset)
        linkSunriseSunsetChanged();
    else if (control && control == c.colourWell)
        colourWellChanged();
    else if (control == c.brightness || control == c.colour || control == c.saturation || control == c.warmth)
        slidersChanged();
}

void ScheduleEditor::linkSunriseSunsetChanged()
{
    const ScheduleEditorControls &c = m_editorView->controls();
    const bool linked = c.linkSunriseSunset->isChecked();
    // Linked times come from the sun, so the fields are locked against typing; unticking the box
    // unlocks them and leaves the last times in place.
    c.onTime->setReadOnly(linked);
    c.offTime->setReadOnly(linked);
    if (!linked)
        return;
    // An optional hook; without one the stored position and times are still used.
    if (m_startLocationManager)
        m_startLocationManager();
    showStoredSunTimes();
    // Without waiting for the network: the fields follow the fetched times when they come.
    m_sunTimes.fetchSunriseSunetTimes([this](SunTimesKeeper::FetchOutcome outcome) {
        // The answer may come after the user has unticked the box, and must not then overwrite
        // times typed by hand.
        if (outcome == SunTimesKeeper::FetchOutcome::Stored && m_editorView->controls().linkSunriseSunset->isChecked())
            showStoredSunTimes();
    });
}

void ScheduleEditor::showStoredSunTimes()
{
    const ScheduleEditorControls &c = m_editorView->controls();
    // Lamps on through the night unless "dayornight" says through the day.
    const bool night = m_defaults.integerForKey(DayOrNightKey) == 0;
    // Puts a stored time into the field in the editor's own format: minute 1125 is written as hour
    // 18, minute 45. A time that is not stored or does not read leaves the field as it was.
    const auto fill = [this](QLineEdit *field, const QString &key) {
        if (!m_defaults.isStored(key))
            return;
        if (const auto minute = ScheduleTime::minuteOfDay(m_defaults.stringForKey(key)))
            field->setText(ScheduleTime::format(*minute / 60, *minute % 60));
    };
    fill(c.onTime, night ? SunTimes::SunsetKey : SunTimes::SunriseKey);
    fill(c.offTime, night ? SunTimes::SunriseKey : SunTimes::SunsetKey);
}

void ScheduleEditor::colourWellChanged()
{
    const ScheduleEditorControls &c = m_editorView->controls();
    // Goes from the well to the sliders, the reverse of slidersChanged(). The sliders are set
    // quietly so that the well is not changed in turn.
    WarmthColour colour = c.colourWell->color();
    const std::optional<qint64> kelvin = colour.kelvin();
    // The warmth slider holds the distance below MaximumKelvin, so a warmer colour, with fewer
    // kelvin, puts it higher. A colour without a usable kelvin value leaves the slider alone.
    if (kelvin && WarmthColour::isUsableKelvin(*kelvin))
        setSliderQuietly(c.warmth, static_cast<double>(WarmthColour::MaximumKelvin - *kelvin));
    // Hue, saturation and brightness are read from an RGB colour, so others are converted first.
    // The kelvin value read beforehand is then put on the converted colour.
    if (!colour.isRgb()) {
        colour = colour.convertedTo(WarmthColour::Space::CalibratedRGB);
        colour.setKelvin(kelvin);
    }
    setSliderQuietly(c.brightness, colour.brightnessComponent() * 255.0);
    setSliderQuietly(c.saturation, 255.0 - colour.saturationComponent() * 255.0);
    setSliderQuietly(c.colour, colour.hueComponent() * 65535.0);
    logLine(LogLevel::Packet, u"thisColour's kelvin value is %1"_s.arg(kelvin.value_or(0)));
}

void ScheduleEditor::slidersChanged()
{
    const ScheduleEditorControls &c = m_editorView->controls();
    if (!c.colourWell)
        return;
    // Undoes the slider scales: a saturation slider at 55 gives (255 - 55) / 255, about 0.78.
    WarmthColour colour = WarmthColour::fromHsb(static_cast<float>(c.colour->value() / 65535.0),
                                                static_cast<float>((255 - c.saturation->value()) / 255.0),
                                                static_cast<float>(c.brightness->value() / 255.0), 1.0f,
                                                WarmthColour::Space::CalibratedRGB);
    // The HSB parts do not hold the warmth, so it is attached separately, as the inverse of the
    // reckoning in colourWellChanged().
    colour.setKelvin(WarmthColour::MaximumKelvin - c.warmth->value());
    c.colourWell->setColor(colour);
}

bool ScheduleEditor::validateTime(QLineEdit *field)
{
    // On success the field takes the normalised text, which is what finish() will store. On
    // failure it keeps what the user typed, so that the message can quote it.
    const std::optional<QString> time = ScheduleTime::validated(field->text());
    if (!time)
        return false;
    field->setText(*time);
    return true;
}

// ---- closing and committing ----

bool ScheduleEditor::popoverShouldClose()
{
    const ScheduleEditorControls &c = m_editorView->controls();
    bool valid = true;
    // Both fields are checked before the answer is given, so two bad times are marked at once.
    for (const auto &[field, name] : {std::pair{c.onTime, u"on"_s}, std::pair{c.offTime, u"off"_s}}) {
        // A hidden field is not the user's concern for this kind.
        if (field->isHidden() || validateTime(field)) {
            m_editorView->markTime(field, {});
            continue;
        }
        // One arg() call fills all three places, so a "%1" typed into the field is not replaced.
        m_editorView->markTime(field, u"The %1 time \u201C%2\u201D is not a time of day: %3."_s.arg(
                                          name, field->text(), ScheduleTime::refusal(field->text())));
        valid = false;
    }
    if (!valid) {
        QApplication::beep();
        return false;
    }
    // Commits while the popover is still open; popoverDidClose() then finds the schedule already
    // written back.
    finish();
    return true;
}

void ScheduleEditor::popoverDidClose()
{
    const ScheduleEditorControls &c = m_editorView->controls();
    // The controls still hold the choices of the schedule just closed, so the checks read them
    // rather than m_currentItem, which finish() has reset.
    const bool presetTarget = titleIsPreset(c.lampPopup->currentText());
    const bool presetKind = m_editorView->selectedKind() == static_cast<int>(ActionKind::Preset);
    AlertPresenter *presenter = m_alerts.get();
    if (!presenter)
        return;
    // The cases exclude one another, so a close brings up one alert at most, with a mismatch
    // between target and action going before missing sun times.
    if (presetTarget && !presetKind) {
        presenter->runModalAlert(u"Inconsistency"_s,
                                 u"You've chosen a preset from the Lamps list but have not chosen to trigger a preset "
                                 u"from the Action list. This schedule may not work as expected, please open and edit it"_s,
                                 {u"OK"_s});
    } else if (presetKind && !presetTarget) {
        presenter->runModalAlert(u"Inconsistency"_s,
                                 u"You've chosen to trigger a preset from the Action list but havenot chosen a preset "
                                 u"from the Lamps list. This schedule may not work as expected, please open and edit it"_s,
                                 {u"OK"_s});
    } else if (c.linkSunriseSunset->isChecked() && !m_defaults.isStored(SunTimes::SunriseKey)
               && !m_defaults.isStored(SunTimes::SunsetKey)) {
        // With a position stored, only the times are lacking; without one, the user is told where
        // to enter it.
        const bool positionKnown =
            m_defaults.isStored(SunTimes::LatitudeKey) && m_defaults.isStored(SunTimes::LongitudeKey);
        const QString why =
            positionKnown
                ? u"the sunrise and sunset times for your position are not known yet. Glowmere > Preferences…, on "
                  u"the Location tab, shows whether fetching them failed and when it is tried again."_s
                : u"location services have given Glowmere no position. Enter your latitude and longitude in "
                  u"Glowmere > Preferences…, on the Location tab; the times are fetched as soon as a position is "
                  u"known."_s;
        presenter->runModalAlert(u"Location Services Required"_s,
                                 u"You've chosen to link times to sunrise / sunset. The schedule is saved, but its "
                                 u"times cannot follow the sun yet: "_s + why,
                                 {u"OK"_s});
    }
}

// Reads the controls back under the schedule's keys, in the stored scales. The target and the
// effect are not included, since finish() writes those separately.
PlistDict ScheduleEditor::editedValues() const
{
    const ScheduleEditorControls &c = m_editorView->controls();
    PlistDict values;
    values.insert(ActionKeys::OnTime, c.onTime->text());
    values.insert(ActionKeys::OffTime, c.offTime->text());
    values.insert(ActionKeys::LinkSunriseSunset, c.linkSunriseSunset->isChecked());
    values.insert(ActionKeys::Name, c.name->text());
    values.insert(ActionKeys::Brightness, static_cast<double>(c.brightness->value()));
    values.insert(ActionKeys::Colour, static_cast<double>(c.colour->value()));
    values.insert(ActionKeys::Saturation, static_cast<double>(255 - c.saturation->value()));
    values.insert(ActionKeys::Warmth, static_cast<double>(c.warmth->value()));
    values.insert(ActionKeys::Kind, m_editorView->selectedKind());
    for (std::size_t i = 0; i < c.weekdays.size(); ++i)
        values.insert(ActionKeys::Weekdays[i], c.weekdays[i]->isChecked());
    values.insert(ActionKeys::Vary, c.vary->isChecked());
    values.insert(ActionKeys::ColourBrightness, c.colourBrightness->isChecked());
    // Fixed, not read from a control: committing an edit enables the schedule.
    values.insert(ActionKeys::Enabled, true);
    return values;
}

ScheduleEditor::EditorState ScheduleEditor::editorState() const
{
    const ScheduleEditorControls &c = m_editorView->controls();
    // The target's and effect's titles are added because editedValues() lacks them; without them a
    // new schedule where only the lamp was changed would pass for untouched.
    return {editedValues(), c.lampPopup->currentText(), c.effectPopup->currentText()};
}

void ScheduleEditor::finish()
{
    // Makes repeated calls harmless: closing commits first, and the next create() or
    // openEditorForAction() calls this again with nothing left to do.
    if (!m_currentItem)
        return;
    // This reference is kept alive by m_currentItem, so it must not be used once that is reset
    // below.
    Action &current = *m_currentItem;
    const ScheduleEditorControls &c = m_editorView->controls();
    // A schedule that already holds IDs is exempt from both special cases below: its midnight
    // times are not replaced, and it is not dropped.
    const bool holdsBridgeIDs = !current.getScheduleIDArray().toArray().isEmpty();
    const bool midnight = c.onTime->text() == u"00:00"_s && c.offTime->text() == u"00:00"_s;
    if (midnight && !holdsBridgeIDs && c.linkSunriseSunset->isChecked() && m_defaults.isStored(SunTimes::SunriseKey)
        && m_defaults.isStored(SunTimes::SunsetKey)) {
        c.offTime->setText(m_defaults.stringForKey(SunTimes::SunriseKey));
        c.onTime->setText(m_defaults.stringForKey(SunTimes::SunsetKey));
    }
    // A new schedule left as it was made is dropped again; one the user changed is kept,
    // a deliberate midnight schedule too.
    if (m_newItemState && !holdsBridgeIDs && *m_newItemState == editorState()) {
        endEditingWithoutCommit();
        return;
    }

    const PlistDict values = editedValues();
    for (const QString &key : values.keys())
        current.setObjectForKey(values.value(key), key);
    const QString effectName = c.effectPopup->currentText();
    const std::optional<QString> effectID = Action::effectIDFromName(m_defaults, effectName);
    logLine(LogLevel::Detailed, u"effect ID is %1 from name %2"_s.arg(effectID.value_or(QString()), effectName));
    // A name without an ID leaves the schedule's EffectID as it was.
    if (effectID)
        current.setObjectForKey(*effectID, ActionKeys::EffectID);
    ScheduleTargetPopUp::applySelection(*c.lampPopup, current, m_targets);

    // Both are cleared before the list is told, so that anything its calls set off here, such as a
    // reload or a refill of the lamps pop-up, finds no schedule being edited.
    m_currentItem.reset();
    m_newItemState.reset();
    m_list.keepNewAction();
    m_list.saveActions();
    // Re-aims the scheduler; the table and the chart are drawn anew.
    m_list.actionsEdited();
}

void ScheduleEditor::endEditingWithoutCommit()
{
    // Only a new schedule has to leave the list. An existing one stays there with its stored
    // values, since the controls are written back in finish() alone.
    if (m_newItemState)
        m_list.dropNewAction();
    m_currentItem.reset();
    m_newItemState.reset();
}
