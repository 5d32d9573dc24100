/*
 * Turns what the user does with a strip's controls into engine commands and writes the engine's
 * state back into those controls. Slider, well, power, effect and menu actions meet in one
 * handler, which brings sliders and colour well into agreement, routes by the strip's kind, then
 * starts an embargo on reports. Values are read from a slider where one is wired and from a stored
 * number otherwise, so routing need not ask which sliders exist. Without an engine the handler
 * does nothing. Wiring, capabilities and kind may come in either order, because each setter
 * applies what is already known.
 */
#include "panel/LampControlStrip.h"

#include "colour/OnOffButtonTint.h"
#include "colour/RBColorWell.h"
#include "colour/RBOnOffButton.h"
#include "colour/RBSlider.h"
#include "colour/SliderCell.h"
#include "colour/whitenessSliderCell.h"
#include "effects/EffectRunner.h"
#include "foundation/UserDefaults.h"
#include "panel/ControlStripView.h"
#include "panel/MenuText.h"
#include "panel/StripTag.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <chrono>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// One row for each Value, indexed by that enum, so both orders must change together. The maximum
// is the slider's range as well as the limit in setValue(). The initial row means full brightness,
// hue 21845 / 65535 = 1/3, pure white and 9000 - 5500 = 3500 K.
struct ValueRange {
    int maximum;
    double initial; // what a strip without that slider starts from
};
// Brightness, hue, whiteness (255 white) and warmth (9000 minus kelvin), in order.
constexpr std::array<ValueRange, 4> valueRanges = {{{255, 255.0}, {65535, 21845.0}, {255, 255.0}, {6500, 5500.0}}};

// Embargo ends are kept as points in time, so the clock must not jump: a change of the wall clock
// would stretch an embargo or cut it short.
qint64 steadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

LampControlStrip::LampControlStrip(const QString &stripID, QObject *parent)
    : QObject(parent), m_ID(stripID), m_embargoCheck(this), m_clock(&steadyMilliseconds)
{
    for (int i = 0; i < ValueCount; ++i)
        m_values[static_cast<size_t>(i)].stored = valueRanges[static_cast<size_t>(i)].initial;
    // removeEmbargo() starts the timer again itself, with a different delay, when it finds that it
    // is too early.
    m_embargoCheck.setSingleShot(true);
    connect(&m_embargoCheck, &QTimer::timeout, this, &LampControlStrip::removeEmbargo);
}

LampControlStrip::~LampControlStrip()
{
    // The runner is a child and goes with the strip; stopping it first keeps a step
    // already due from reporting while the strip is half destroyed.
    if (m_runner) {
        // Comes before stop(), so that a signal emitted while stopping no longer reaches this
        // object.
        disconnect(m_runner, nullptr, this, nullptr);
        m_runner->stop();
    }
}

UserDefaults &LampControlStrip::defaults() const
{
    // The pointer turns null when the given store is destroyed, so a strip that outlives its store
    // falls back to the standard one.
    return m_userDefaults ? *m_userDefaults : UserDefaults::standard();
}

// ---- wiring ----

void LampControlStrip::setLabel(QLabel *label)
{
    m_label = label;
    if (!m_label)
        return;
    // Names come from the lamps: shown as they are, never read as markup.
    m_label->setTextFormat(Qt::PlainText);
    // The text may have been set before there was a label; setLabelText() keeps it for this.
    m_label->setText(m_labelText);
}

void LampControlStrip::setLabelText(const QString &text)
{
    m_labelText = text;
    if (m_label)
        m_label->setText(text);
    if (m_statusBarMenuItem)
        m_statusBarMenuItem->setText(menuTextFor(text));
}

// Must run before the member is overwritten and before the new connect(). It cuts all signal
// connections from either control to this strip, so wiring the same button twice still gives one
// action per click.
void LampControlStrip::releaseControl(QObject *previous, QObject *next)
{
    // A recycled strip is wired again to the same controls: one connection each.
    if (previous)
        disconnect(previous, nullptr, this, nullptr);
    if (next && next != previous)
        disconnect(next, nullptr, this, nullptr);
    // A throttled slider reports through its target, which disconnect() does not touch. The target
    // is cleared only when the slider is really replaced; one that stays gets it again from
    // connectSlider().
    if (auto *throttled = qobject_cast<RBSlider *>(previous); throttled && throttled != next)
        throttled->setFilteredTarget(nullptr);
}

void LampControlStrip::setOnOffButton(RBOnOffButton *button)
{
    releaseControl(m_onoffButton, button);
    m_onoffButton = button;
    if (!button)
        return;
    // Shows the power state that setPowerOn() remembered while there was no button.
    button->setChecked(m_powerWithoutButton);
    // clicked() comes only from the user (or click()), never from setChecked().
    connect(button, &QAbstractButton::clicked, this, [this, button] { handleSender(button); });
    tintPowerButton();
    showPowerOfKind();
}

void LampControlStrip::setType(StripType type)
{
    m_type = type;
    showPowerOfKind();
}

void LampControlStrip::showPowerOfKind()
{
    if (!m_onoffButton)
        return;
    const bool zone = m_type == StripType::Zone;
    // Set in both directions, so a strip that stops being a zone gets a working button again.
    m_onoffButton->setEnabled(!zone);
    if (zone)
        m_onoffButton->setToolTip(u"A zone has no power of its own: switch its lamp on or off on the lamp's strip"_s);
}

void LampControlStrip::connectSlider(QSlider *slider)
{
    // These sliders call the strip through FilteredTarget instead of a signal: handleControl() for
    // the throttled action, unfilteredAction() for the immediate one.
    if (auto *throttled = qobject_cast<RBSlider *>(slider))
        throttled->setFilteredTarget(this);
}

// The stored brightness is not copied into the slider. From here on value() reads the slider's own
// position, which the caller has to set.
void LampControlStrip::setBrightnessSlider(RBSlider *slider)
{
    releaseControl(m_values[Brightness].slider, slider);
    m_values[Brightness].slider = slider;
    if (!slider)
        return;
    slider->setRange(0, valueRanges[Brightness].maximum);
    connectSlider(slider);
}

void LampControlStrip::setColourSlider(QSlider *slider)
{
    releaseControl(m_values[Colour].slider, slider);
    m_values[Colour].slider = slider;
    if (!slider)
        return;
    slider->setRange(0, valueRanges[Colour].maximum);
    // actionTriggered() marks a user action and comes before the slider takes the new
    // value, so the strip reads it once the action is complete. Values set from code
    // trigger no action, so a lamp report is never sent back.
    const QPointer<QSlider> guarded(slider);
    // Two things can happen before the queued call runs. If the strip is destroyed, Qt drops the
    // call, as the strip is its context object; if the slider is destroyed, the guarded pointer is
    // null. A slider replaced meanwhile is no longer recognised by controlOf().
    connect(slider, &QAbstractSlider::actionTriggered, this, [this, guarded] {
        QMetaObject::invokeMethod(
            this,
            [this, guarded] {
                if (guarded)
                    handleSender(guarded);
            },
            Qt::QueuedConnection);
    });
}

void LampControlStrip::setSatSlider(RBSlider *slider)
{
    releaseControl(m_values[Saturation].slider, slider);
    m_values[Saturation].slider = slider;
    // Forgotten first, so that a hue change never recolours the bar of a slider the strip has
    // given up.
    m_satSliderCell = nullptr;
    if (!slider)
        return;
    slider->setRange(0, valueRanges[Saturation].maximum);
    // Null when the slider has another kind of cell; the strip then skips recolouring the bar.
    m_satSliderCell = qobject_cast<whitenessSliderCell *>(SliderCell::cellOf(slider));
    connectSlider(slider);
    // A missing capability disables the slider here because setCapabilities() may have run before
    // the slider was wired.
    if (!(m_capabilities & static_cast<int>(LampCapability::HueAndSaturation)))
        slider->setEnabled(false);
}

void LampControlStrip::setWarmthSlider(RBSlider *slider)
{
    releaseControl(m_values[Warmth].slider, slider);
    m_values[Warmth].slider = slider;
    if (!slider)
        return;
    // The scale runs against kelvin: 0 is 9000 K and 6500 is 2500 K, so moving up makes the light
    // warmer.
    slider->setRange(0, valueRanges[Warmth].maximum);
    connectSlider(slider);
    if (!(m_capabilities & static_cast<int>(LampCapability::WhiteTemperature)))
        slider->setEnabled(false);
}

// The strip's tie to the well is its filtered target and no signal connection, hence no
// releaseControl() here.
void LampControlStrip::setColourWell(RBColorWell *well)
{
    if (m_colourWell && m_colourWell != well)
        m_colourWell->setFilteredTarget(nullptr);
    m_colourWell = well;
    if (!well)
        return;
    well->setFilteredTarget(this);
    well->setCapabilities(LampCapabilities::fromInt(m_capabilities));
    tintPowerButton();
}

// Needs both the button and the well. Each of their setters calls it, so the tint is made by
// whichever comes second.
void LampControlStrip::tintPowerButton()
{
    if (!m_onoffButton || !m_colourWell)
        return;
    tintOnOffButtonFromWell(*m_onoffButton, *m_colourWell);
}

void LampControlStrip::setEffectButton(QAbstractButton *button)
{
    releaseControl(m_effectButton, button);
    // Must come before m_effectButton changes. A button that is wired again may be showing a frame
    // of the swirl, and saving that would lose its own image.
    if (button && button != m_effectButton)
        m_effectButtonIcon = button->icon();
    m_effectButton = button;
    if (button)
        connect(button, &QAbstractButton::clicked, this, [this, button] { handleSender(button); });
}

void LampControlStrip::setGroupLabel(QWidget *indicator) { m_groupLabel = indicator; }
RBColorWell *LampControlStrip::getColourWell() const { return m_colourWell; }
void LampControlStrip::setSelectedButton(QCheckBox *box) { m_selectedButton = box; }
QCheckBox *LampControlStrip::getSelectedButton() const { return m_selectedButton; }
void LampControlStrip::setReNameEditingField(QLineEdit *field) { m_reNameEditingField = field; }
void LampControlStrip::setControlStripView(ControlStripView *view) { m_controlStripView = view; }
ControlStripView *LampControlStrip::getControlStripView() const { return m_controlStripView; }
EffectRunner *LampControlStrip::runner() const { return m_runner; }
QAction *LampControlStrip::statusBarMenuItem() const { return m_statusBarMenuItem; }

void LampControlStrip::takeControlsFromView(ControlStripView *view)
{
    setControlStripView(view);
    if (!view)
        return;
    view->setTarget(this);
    for (QWidget *control : view->controls()) {
        switch (view->tagOfControl(control)) {
        case StripTag::Label:
            if (auto *label = qobject_cast<QLabel *>(control))
                setLabel(label);
            break;
        case StripTag::PowerButton:
            if (auto *button = qobject_cast<RBOnOffButton *>(control))
                setOnOffButton(button);
            break;
        case StripTag::BrightnessSlider:
            if (auto *slider = qobject_cast<RBSlider *>(control))
                setBrightnessSlider(slider);
            break;
        case StripTag::HueSlider:
            if (auto *slider = qobject_cast<QSlider *>(control))
                setColourSlider(slider);
            break;
        case StripTag::WhitenessSlider:
            if (auto *slider = qobject_cast<RBSlider *>(control))
                setSatSlider(slider);
            break;
        case StripTag::WarmthSlider:
            if (auto *slider = qobject_cast<RBSlider *>(control))
                setWarmthSlider(slider);
            break;
        case StripTag::RenameButton:
            if (auto *button = qobject_cast<QAbstractButton *>(control)) {
                // This button does not pass through releaseControl(), so a recycled strip drops
                // its old connection here; otherwise one click would open the pop-over twice.
                disconnect(button, nullptr, this, nullptr);
                connect(button, &QAbstractButton::clicked, this, &LampControlStrip::showReNamePopover);
                m_reNameButton = button;
            }
            break;
        case StripTag::KindIndicator:
            setGroupLabel(control);
            break;
        case StripTag::EffectButton:
            if (auto *button = qobject_cast<QAbstractButton *>(control))
                setEffectButton(button);
            break;
        case StripTag::SelectionBox:
            if (auto *box = qobject_cast<QCheckBox *>(control)) {
                setSelectedButton(box);
                // A recycled strip must not carry over an earlier selection, so the box starts
                // unticked and hidden.
                setSelected(false);
                showSelectedButton(false);
            }
            break;
        default:
            break;
        }
    }
    // The well comes from the view directly and not by tag. Null is accepted and lets go of the
    // previous well.
    setColourWell(view->colourWell());
}

QWidget *LampControlStrip::mainView() const
{
    // Found through the power button, so it is null for a strip without one, even when a strip
    // view is set.
    return m_onoffButton ? m_onoffButton->parentWidget() : nullptr;
}

void LampControlStrip::setCapabilities(int capabilities)
{
    // Kept for controls wired later: their setters read it to decide whether they start disabled.
    m_capabilities = capabilities;
    if (!(capabilities & static_cast<int>(LampCapability::HueAndSaturation)) && m_values[Saturation].slider)
        m_values[Saturation].slider->setEnabled(false);
    if (!(capabilities & static_cast<int>(LampCapability::WhiteTemperature)) && m_values[Warmth].slider)
        m_values[Warmth].slider->setEnabled(false);
    if (m_colourWell)
        m_colourWell->setCapabilities(LampCapabilities::fromInt(capabilities));
}

bool LampControlStrip::isSelected() const
{
    return m_selectedButton && m_selectedButton->isChecked();
}

void LampControlStrip::setSelected(bool selected)
{
    if (m_selectedButton)
        m_selectedButton->setChecked(selected);
}

void LampControlStrip::showSelectedButton(bool shown)
{
    if (m_selectedButton)
        m_selectedButton->setVisible(shown);
}

// ---- values ----

double LampControlStrip::value(Value which) const
{
    const ValueSlot &slot = m_values[static_cast<size_t>(which)];
    return slot.slider ? slot.slider->value() : slot.stored;
}

void LampControlStrip::setValue(Value which, double value)
{
    // NaN would pass through std::clamp unchanged, and converting it to int is undefined, so such
    // a value leaves the old one in place.
    if (!std::isfinite(value))
        return;
    ValueSlot &slot = m_values[static_cast<size_t>(which)];
    const double limited = std::clamp(value, 0.0, static_cast<double>(valueRanges[static_cast<size_t>(which)].maximum));
    // Stored even when there is a slider, so that losing the slider leaves a usable value. A
    // brightness of 300 becomes 255; 127.5 is stored as it is but puts the slider at 127.
    slot.stored = limited;
    if (slot.slider)
        slot.slider->setValue(static_cast<int>(limited));
}

bool LampControlStrip::powerIsOn() const
{
    return m_onoffButton ? m_onoffButton->isChecked() : m_powerWithoutButton;
}

void LampControlStrip::setPowerOn(bool on)
{
    // Remembered for a button that is wired later, and used by powerIsOn() as long as there is
    // none.
    m_powerWithoutButton = on;
    if (m_onoffButton)
        m_onoffButton->setChecked(on);
}

LampControlStrip::Control LampControlStrip::controlOf(const QObject *sender) const
{
    // Needed before the comparisons: a control that is not wired is null too, so a null sender
    // would match the first missing one.
    if (!sender)
        return Control::Other;
    if (sender == m_values[Brightness].slider)
        return Control::Brightness;
    if (sender == m_values[Colour].slider)
        return Control::Hue;
    if (sender == m_values[Saturation].slider)
        return Control::Whiteness;
    if (sender == m_values[Warmth].slider)
        return Control::Warmth;
    if (sender == m_colourWell)
        return Control::Well;
    if (sender == m_onoffButton)
        return Control::Power;
    if (sender == m_effectButton)
        return Control::Effect;
    // The menu entry is known by its tag and not by its pointer. It comes last, so a wired control
    // is taken for what it is first.
    if (static_cast<int>(stripTagOf(sender)) == StatusItemToggleTag)
        return Control::StatusItem;
    return Control::Other;
}

LampControlStrip::Control LampControlStrip::controlOfValue(Value which)
{
    // Has to follow the order of the Value enum, which indexes it.
    static constexpr std::array<Control, ValueCount> controls = {Control::Brightness, Control::Hue,
                                                                 Control::Whiteness, Control::Warmth};
    return controls[static_cast<size_t>(which)];
}

bool LampControlStrip::isValueControl(Control control)
{
    // The well is left out on purpose: these controls make the well follow them, while the well
    // makes the sliders follow it.
    return control == Control::Brightness || control == Control::Hue || control == Control::Whiteness ||
           control == Control::Warmth;
}

PlistDict LampControlStrip::fullSettings() const
{
    PlistDict settings;
    settings.insert(RecordKeys::brightnessKey, value(Brightness));
    // Holds whiteness on the strip's own scale, where 255 is white and 0 is the full colour.
    settings.insert(RecordKeys::saturationKey, value(Saturation));
    settings.insert(RecordKeys::colourKey, value(Colour));
    settings.insert(RecordKeys::warmthKey, static_cast<qint64>(value(Warmth)));
    return settings;
}

// Whiteness is turned round into saturation: 255 gives 0, and 51 gives 204 / 255 = 0.8. Warmth
// becomes kelvin by subtraction, so 6300 gives 2700 K.
WarmthColour LampControlStrip::colourFromSliders() const
{
    WarmthColour colour = WarmthColour::fromHsb(
        static_cast<float>(value(Colour) / 65535.0), static_cast<float>((255.0 - value(Saturation)) / 255.0),
        static_cast<float>(value(Brightness) / 255.0), 1.0f, WarmthColour::Space::CalibratedRGB);
    colour.setKelvin(9000 - static_cast<qint64>(value(Warmth)));
    return colour;
}

WarmthColour LampControlStrip::wellColour() const
{
    return m_colourWell ? m_colourWell->color() : colourFromSliders();
}

// The well must exist; handle() checks that before the call. Saturation 0.25 gives whiteness 255 -
// 63.75 = 191.25, which a slider shows as 191.
void LampControlStrip::slidersFollowWell()
{
    const WarmthColour colour = m_colourWell->color();
    setValue(Brightness, static_cast<double>(colour.brightnessComponent()) * 255.0);
    setValue(Saturation, 255.0 - static_cast<double>(colour.saturationComponent()) * 255.0);
    setValue(Colour, static_cast<double>(colour.hueComponent()) * 65535.0);
    if (m_satSliderCell)
        m_satSliderCell->setSaturatedHueComponent(colour.hueComponent());
    // The bar's colour can change while the slider's position stays the same, so a repaint is
    // asked for in any case.
    if (m_values[Saturation].slider)
        m_values[Saturation].slider->update();
    // A colour without a usable kelvin leaves the warmth where it was. One outside the scale is
    // limited by setValue(): 2000 K would be 7000 and becomes 6500.
    if ((m_capabilities & static_cast<int>(LampCapability::WhiteTemperature)) && colour.hasUsableKelvin())
        setValue(Warmth, static_cast<double>(9000 - *colour.kelvin()));
    redrawPowerButton();
}

void LampControlStrip::wellFollowsSliders()
{
    const WarmthColour colour = colourFromSliders();
    if (m_satSliderCell)
        m_satSliderCell->setSaturatedHueComponent(static_cast<float>(value(Colour) / 65535.0));
    if (m_values[Saturation].slider)
        m_values[Saturation].slider->update();
    if (m_colourWell)
        m_colourWell->setColor(colour);
    redrawPowerButton();
}

// Both the button's tint and the status icon depend on the well's colour, so they are refreshed
// together after it changes.
void LampControlStrip::redrawPowerButton()
{
    if (m_onoffButton)
        m_onoffButton->update();
    refreshStatusIcon();
}

// ---- user actions ----

void LampControlStrip::unfilteredAction(QWidget *sender)
{
    // Sends nothing and starts no embargo; the throttled action does that through handleSender().
    // Only the well changes here, the sliders being where the user put them.
    const Control control = controlOf(sender);
    if ((control != Control::Brightness && control != Control::Whiteness) || !m_colourWell)
        return;
    m_colourWell->setColor(colourFromSliders());
}

void LampControlStrip::handleSender(QObject *sender)
{
    handle(controlOf(sender));
}

void LampControlStrip::handle(Control control)
{
    // After deactivate() a control can still be moved, but nothing is sent and no embargo starts.
    StripEngine *engine = m_engineRoom.get();
    if (!engine)
        return;
    // Both directions of this matching must finish before the routing below, which reads the
    // values to send from the sliders.
    if (control == Control::Well && m_colourWell)
        slidersFollowWell();
    if (isValueControl(control))
        wellFollowsSliders();

    // A zone takes whole settings for any change. Power has no branch here, since the zone's
    // button is disabled.
    if (m_type == StripType::Zone) {
        if (isValueControl(control) || control == Control::Well)
            engine->sendSettingsToLamp(fullSettings(), m_ID);
    } else if (isGroup()) {
        routeGroupControl(control, *engine);
    } else {
        routeLampControl(control, *engine);
    }

    if (control == Control::Effect)
        openEffectMenu();
    // switchOn() and switchOff() enter handle() once more, as Control::Power, and that inner call
    // does the sending. It goes no deeper, because Power does not reach this branch.
    if (control == Control::StatusItem) {
        if (powerIsOn())
            switchOff();
        else
            switchOn();
    }
    // Last, so that the five seconds count from the end of the action. After a menu toggle the
    // inner call has already set an end, and this only moves it on.
    imposeTemporaryEmbargo();
}

void LampControlStrip::routeLampControl(Control control, StripEngine &engine)
{
    PlistDict single;
    switch (control) {
    case Control::Power:
        // clicked() arrives after the button has changed, so this is the state the user wants, not
        // the one before.
        if (powerIsOn()) {
            engine.lampOn(m_ID, true);
            const std::optional<PlistDict> lamp = engine.lampWithID(m_ID);
            // A lamp whose record lists zones gets the power command alone, so the strip's single
            // colour is not sent over its zones. A lamp without a record is treated as having
            // none.
            if (!lamp || !lamp->contains(RecordKeys::zonesKey))
                engine.sendSettingsToLamp(fullSettings(), m_ID);
        } else {
            // Ended before the off command, so that no effect goes on playing for a lamp that is
            // switched off.
            stopEffect();
            engine.lampOn(m_ID, false);
        }
        return;
    // A single slider sends only its own key, leaving the lamp's other values out of the command;
    // the well can change several at once and sends them all.
    case Control::Brightness:
        single.insert(RecordKeys::brightnessKey, value(Brightness));
        break;
    case Control::Whiteness:
        single.insert(RecordKeys::saturationKey, value(Saturation));
        break;
    case Control::Hue:
        single.insert(RecordKeys::colourKey, value(Colour));
        break;
    case Control::Warmth:
        single.insert(RecordKeys::warmthKey, static_cast<qint64>(value(Warmth)));
        break;
    case Control::Well:
        single = fullSettings();
        break;
    default:
        return;
    }
    engine.sendSettingsToLamp(single, m_ID);
}

void LampControlStrip::routeGroupControl(Control control, StripEngine &engine)
{
    StripOwner *owner = m_owner.get();
    if (control == Control::Power) {
        const bool on = powerIsOn();
        if (!on)
            stopEffect();
        groupOn(m_ID, on);
        // Optional because it gives all members the same settings, where power alone would leave
        // each with its own.
        if (on && defaults().boolForKey(GroupOnOffChangesSettingsKey))
            engine.sendSettingsToGroup(fullSettings(), m_ID);
        if (owner) {
            PlistDict power;
            power.insert(RecordKeys::onoffKey, on);
            owner->sendSettingsToStripsInGroup(power, m_ID);
        }
        return;
    }
    if (isValueControl(control) || control == Control::Well) {
        // Unlike a lamp, a group gets the full settings even when one slider moved. The owner then
        // passes the same values to the strips in the group.
        sendSettingsToGroup(fullSettings(), m_ID);
        if (owner)
            owner->sendSettingsToStripsInGroup(fullSettings(), m_ID);
    }
}

void LampControlStrip::switchOn()
{
    // The state must be set first, as the routing reads it back through powerIsOn() to choose
    // between on and off.
    setPowerOn(true);
    handle(Control::Power);
}

void LampControlStrip::switchOff()
{
    setPowerOn(false);
    handle(Control::Power);
}

void LampControlStrip::sendSettingsToGroup(const PlistDict &settings, const QString &groupID)
{
    StripEngine *engine = m_engineRoom.get();
    if (!engine)
        return;
    switch (m_type) {
    case StripType::Group:
        engine->sendSettingsToGroup(settings, groupID);
        break;
    case StripType::Location:
        engine->sendSettingsToLocation(settings, groupID);
        break;
    case StripType::Tag:
        engine->sendSettingsToTag(settings, groupID);
        break;
    default:
        break;
    }
}

void LampControlStrip::groupOn(const QString &groupID, bool on)
{
    StripEngine *engine = m_engineRoom.get();
    if (!engine)
        return;
    // Tested before the kind, so "0" reaches all lamps from a strip of any type.
    if (groupID == u"0"_s) {
        engine->allOn(on);
        return;
    }
    switch (m_type) {
    case StripType::Tag:
        engine->tagOn(groupID, on);
        break;
    case StripType::Location:
        engine->locationOn(groupID, on);
        break;
    case StripType::Group:
        engine->groupOn(groupID, on);
        break;
    default:
        break;
    }
}

// ---- embargo and activation ----

void LampControlStrip::imposeTemporaryEmbargo()
{
    // Each action moves the end but leaves a running check alone. With actions at 0 and 4000 ms
    // the end is 9000: the checks at 5100 and 7100 come too early, and the one at 9100 lifts the
    // embargo.
    m_embargoUntil = now() + EmbargoMilliseconds;
    // A flag set without a check pending (by deactivate()) gets one too, so that the
    // embargo always lifts.
    if (!m_embargo || !m_embargoCheck.isActive()) {
        m_embargo = true;
        m_embargoCheck.start(FirstEmbargoCheckMilliseconds);
    }
}

void LampControlStrip::removeEmbargo()
{
    // This can also be called directly, so a check still pending is cancelled before a new one is
    // considered.
    m_embargoCheck.stop();
    if (now() <= m_embargoUntil) {
        m_embargoCheck.start(LaterEmbargoCheckMilliseconds);
        return;
    }
    const bool wasUnderEmbargo = m_embargo;
    // Cleared before the state is applied, so the strip is already open to reports by then. If
    // reactivateWithEngineRoom() cleared the flag earlier, the late check applies nothing.
    m_embargo = false;
    if (wasUnderEmbargo)
        applyEngineState();
}

int LampControlStrip::pendingEmbargoCheckMilliseconds() const
{
    // This is the delay the timer was started with, not the time that is left.
    return m_embargoCheck.isActive() ? m_embargoCheck.interval() : -1;
}

void LampControlStrip::applyEngineState()
{
    // Reports that came during the embargo were dropped, and later identical ones tell
    // nobody; the engine's record says where the lamp stands now.
    const StripEngine *engine = m_engineRoom.get();
    if (!engine)
        return;
    const std::optional<PlistDict> state = engine->currentSettingsForStrip(m_ID, m_type);
    if (!state)
        return;
    PlistDict settings;
    // Only these values are taken over from the record. A key it lacks is not passed on, so no
    // value is made up for that control.
    for (const QString &key : {RecordKeys::brightnessKey, RecordKeys::colourKey, RecordKeys::saturationKey,
                               RecordKeys::warmthKey, RecordKeys::onoffKey}) {
        if (state->contains(key))
            settings.insert(key, state->value(key));
    }
    implementSettingsFromDictionaryWithoutActing(settings);
}

void LampControlStrip::deactivate()
{
    // Dropped first, so that handle() already does nothing while the effect is being stopped.
    m_engineRoom = {};
    stopEffect();
    // Set without an end time or a check of its own; reactivateWithEngineRoom() clears it.
    m_embargo = true;
}

void LampControlStrip::reactivateWithEngineRoom(WeakDelegate<StripEngine> engine)
{
    m_engineRoom = engine;
    // Opens the strip at once but does not apply the engine's current state, as the end of a
    // normal embargo does.
    m_embargo = false;
}
