// The strip factory: one control strip for a lamp, group, location, tag, zone or all
// lamps, wired to its view and set to the record's values.
#include "panel/ManualController.h"

#include "colour/NamedImage.h"
#include "colour/RBColorWell.h"
#include "colour/WarmthColour.h"
#include "engine/EngineRoom.h"
#include "engine/LampCapabilities.h"
#include "engine/RecordKeys.h"
#include "foundation/UserDefaults.h"
#include "panel/ControlStripView.h"
#include "panel/LampControlStrip.h"
#include "panel/LayoutManager.h"
#include "panel/StripContainer.h"
#include "panel/StripTag.h"

#include <QAbstractButton>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

using RecordKeys::zonesKey;

// A label or an editable line is the text form of the kind indicator; anything else
// shows an image.
bool isTextField(const QWidget *control)
{
    // qobject_cast gives null for a null pointer as well, so a missing control counts as not being
    // a text field.
    return qobject_cast<const QLabel *>(control) || qobject_cast<const QLineEdit *>(control);
}

// Only a button can take the image. Any other widget just gets the tool tip and is made visible,
// so callers rule out text fields first with isTextField.
void showImage(QWidget *control, const QString &imageName, const QString &toolTip)
{
    if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        QIcon icon(namedImage(imageName, button->iconSize()));
        // A template image: drawn in the palette's text colour by the style.
        icon.setIsMask(true);
        button->setIcon(icon);
    }
    control->setToolTip(toolTip);
    control->show();
}

int capabilitiesOf(const PlistDict &record)
{
    return static_cast<int>(lampCapabilitiesOfRecord(record).toInt());
}

} // namespace

// Takes a strip for the record's identifier and type from the recycling step, then gives it its
// engine, view, values and outlets in that order. Without a layout manager a strip that has no
// view stays without one: wireControls is skipped, but the label, alerts and owner are still set
// and the strip is returned.
LampControlStrip *ManualController::makeControlStripForLampOfType(const PlistDict &record, StripType type)
{
    const QString stripID = record.string(RecordKeys::idKey);
    LampControlStrip *strip = recycledStripForIDOfType(stripID, type);
    strip->reactivateWithEngineRoom(m_stripEngine);
    strip->setUserDefaults(&m_defaults);

    ControlStripView *view = strip->getControlStripView();
    // A recycled strip may bring its view along. A new view is made only when there is none, so
    // the controls already in place are used again.
    if (!view && m_layoutManager)
        view = qobject_cast<ControlStripView *>(m_layoutManager->newControlStripView());
    // The capabilities come first: the sliders they exclude are disabled as they are
    // handed over.
    strip->setType(type);
    strip->setCapabilities(capabilitiesOf(record));
    strip->takeControlsFromView(view);
    if (view)
        wireControls(*strip, record, type);

    // A record without a label shows its identifier, so that the strip is never nameless unless
    // both are empty.
    const QString label = record.string(RecordKeys::labelKey);
    strip->setObjectForKey(label.isEmpty() ? stripID : label, RecordKeys::labelKey);
    // Applying no settings still runs the steps every report ends with: the well takes
    // the sliders' colour and warmth, and the whiteness bar the hue of its saturated end.
    strip->implementSettingsFromDictionaryWithoutActing(PlistDict());
    strip->setReNamePopover(m_reNamePopover);
    strip->setReNameEditingField(m_reNameEditingField);
    strip->setAlerts(m_alerts);
    strip->setOwner(this);
    if (view && m_container)
        m_container->addStripView(view);
    return strip;
}

// Needs a strip that already has its view, because the view is used below without a check. It can
// run again on a recycled strip, which is why buttons are disconnected before they are connected.
void ManualController::wireControls(LampControlStrip &strip, const PlistDict &record, StripType type)
{
    ControlStripView *view = strip.getControlStripView();
    strip.setObjectForKey(record.boolean(RecordKeys::onoffKey), RecordKeys::onoffKey);
    for (const QString &key : {RecordKeys::brightnessKey, RecordKeys::colourKey,
                               RecordKeys::saturationKey, RecordKeys::warmthKey}) {
        // A key the record lacks is passed over, so that a missing value is not shown as a real
        // zero.
        if (record.contains(key))
            strip.setObjectForKey(record.value(key), key);
    }

    const bool multizone = type == StripType::Lamp && record.contains(zonesKey);
    if (QWidget *indicator = view->controlWithTag(StripTag::KindIndicator)) {
        if (type == StripType::Lamp) {
            if (multizone && !isTextField(indicator))
                showImage(indicator, u"Light strip"_s, u"Light strip"_s);
        } else if (isTextField(indicator)) {
            // A kind outside these three gives an empty text, and the indicator then keeps the
            // wording it already has.
            const QString text = type == StripType::Group      ? u"Group"_s
                                 : type == StripType::Location ? u"Location"_s
                                 : type == StripType::Tag      ? u"Tag"_s
                                                               : QString();
            if (!text.isEmpty())
                indicator->setProperty("text", text);
            indicator->show();
        } else if (type == StripType::Zone) {
            indicator->show();
        } else {
            showImage(indicator, type == StripType::Location ? u"Room group"_s : u"Light group"_s,
                      type == StripType::Group ? u"Group"_s : type == StripType::Location ? u"Location"_s : u"Tag"_s);
        }
    }

    if (RBColorWell *well = strip.getColourWell()) {
        // This decides the same question that followSetting compares with m_colourWellsShown. As a
        // well is removed for good here, turning wells on again takes strips made anew, not
        // recycled ones.
        if (!stripsHaveColourWells()) {
            // The strip works with its sliders only; a recycled strip stays without.
            strip.setColourWell(nullptr);
            // The strip lets go of the well before it is deleted, so it never holds a pointer to a
            // destroyed widget.
            delete well;
        } else {
            well->setColourPicker(m_theColourPicker);
            well->setPopover(m_newColourPickerPopover);
            well->setCapabilities(LampCapabilities::fromInt(capabilitiesOf(record)));
            // The record's numbers are scaled to 0..1, and its saturation runs the other way
            // round: 255 means no colour and 0 full colour. For example, colour 21845, saturation
            // 51 and brightness 102 give hue 0.333, saturation (255 - 51) / 255 = 0.8 and
            // brightness 0.4.
            well->setColor(WarmthColour::fromHsb(
                static_cast<float>(record.real(RecordKeys::colourKey) / 65535.0),
                static_cast<float>((255.0 - record.real(RecordKeys::saturationKey)) / 255.0),
                static_cast<float>(record.real(RecordKeys::brightnessKey) / 255.0), 1.0f,
                WarmthColour::Space::CalibratedRGB));
        }
    }

    if (QWidget *drillDown = view->controlWithTag(StripTag::DrillDownButton))
        wireDrillDown(drillDown, strip, record, type);

    // A group strip's action buttons open the menus of groups to edit and to delete.
    const bool groupStrip = type == StripType::Group && strip.getID() != u"0"_s;
    using Action = void (ManualController::*)(const QAbstractButton *);
    // Both buttons are treated alike, so the loop pairs each tag with its handler. A view that
    // lacks one of the buttons just skips that round.
    for (const auto &wiring : {std::pair<StripTag, Action>{StripTag::EditGroupButton, &ManualController::editGroupActionButton},
                               std::pair<StripTag, Action>{StripTag::DeleteGroupButton, &ManualController::deleteGroupActionButton}}) {
        const Action action = wiring.second; // a plain variable: clang 14 captures no structured binding
        auto *button = qobject_cast<QAbstractButton *>(view->controlWithTag(wiring.first));
        if (!button)
            continue;
        // Visibility is set both ways, not only switched on, because a recycled view may come with
        // the button shown or hidden. The group with identifier "0" gets neither button.
        button->setVisible(groupStrip);
        // Without this, each reuse of the strip would add one more connection, and a single click
        // would run the action several times.
        disconnect(button, &QAbstractButton::clicked, this, nullptr);
        if (groupStrip)
            connect(button, &QAbstractButton::clicked, this, [this, button, action] { (this->*action)(button); });
    }
}

// Chooses a count, a tool tip and an action from the strip's kind, then wires the button with
// them. A lamp without zones, the group "0" and the remaining kinds have nothing to open, and
// their button is left untouched.
void ManualController::wireDrillDown(QWidget *control, LampControlStrip &strip, const PlistDict &record,
                                     StripType type)
{
    auto *button = qobject_cast<QAbstractButton *>(control);
    if (!button)
        return;
    const QString stripID = strip.getID();
    // -1 stands for "nothing to drill into". It has to differ from 0, because an empty group still
    // gets its button, with the tip "View 0 lamps".
    qsizetype count = -1;
    QString toolTip;
    void (ManualController::*action)(const QAbstractButton *) = nullptr;
    if (type == StripType::Lamp && record.contains(zonesKey)) {
        count = record.array(zonesKey).size();
        toolTip = u"View %1 zones"_s;
        action = &ManualController::navigateToZones;
    } else if (type == StripType::Tag || type == StripType::Location
               || (type == StripType::Group && stripID != u"0"_s)) {
        // Each kind counts its own members.
        const std::optional<PlistArray> members = type == StripType::Group ? m_engineRoom.lightsArrayForGroup(stripID)
                                                  : type == StripType::Location
                                                      ? m_engineRoom.lightsArrayForLocation(stripID)
                                                      : m_engineRoom.lightsArrayForTag(stripID);
        // A record the engine does not find counts as having no members, so the button is still
        // wired and shown.
        count = members ? members->size() : 0;
        toolTip = u"View %1 lamps"_s;
        action = type == StripType::Group      ? &ManualController::navigateToGroup
                 : type == StripType::Location ? &ManualController::navigateToLocation
                                               : &ManualController::navigateToTag;
    }
    if (count < 0)
        return;
    button->setToolTip(toolTip.arg(count));
    button->show();
    // A recycled strip's button is wired once. The strip is found again through the
    // button's view when pressed.
    disconnect(button, &QAbstractButton::clicked, this, nullptr);
    connect(button, &QAbstractButton::clicked, this, [this, button, action] { (this->*action)(button); });
}

// Turns an existing lamp strip into a multizone one once its number of zones is known, without
// making the strip anew. It does nothing while the strip has no view.
void ManualController::showMultizone(LampControlStrip &strip, qsizetype zoneCount)
{
    ControlStripView *view = strip.getControlStripView();
    if (!view)
        return;
    if (auto *button = qobject_cast<QAbstractButton *>(view->controlWithTag(StripTag::DrillDownButton))) {
        PlistDict record;
        PlistArray zones;
        // wireDrillDown reads only the size of the zones array, so empty entries are enough. A
        // zoneCount of 8 gives eight empty dictionaries and the tip "View 8 zones".
        for (qsizetype i = 0; i < zoneCount; ++i)
            zones.append(PlistDict());
        record.insert(zonesKey, zones);
        wireDrillDown(button, strip, record, StripType::Lamp);
    }
    QWidget *indicator = view->controlWithTag(StripTag::KindIndicator);
    if (indicator && !isTextField(indicator))
        showImage(indicator, u"Light strip"_s, u"Light strip"_s);
}
