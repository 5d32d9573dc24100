// Making, editing and deleting groups, locations and tags from the strips the user
// ticks, and the selection boxes of the strips.
//
// Making or editing is a short mode of the panel: all lamps are shown with their
// selection boxes, the naming pop-over waits for the user, and closing it (confirmed or
// not) hides the boxes and returns to the toggles' view. The edit and delete menus'
// items carry their record's identifier, so that two records with one label are told
// apart; the name field must still show that record's label when the user confirms.
#include "panel/ManualController.h"

#include "engine/EngineRoom.h"
#include "foundation/AlertPresenter.h"
#include "foundation/Log.h"
#include "panel/LampControlStrip.h"
#include "panel/LayoutManager.h"
#include "panel/MenuText.h"
#include "panel/StripContainer.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

struct KindTexts {
    QString noun;
    QString making;
    QString editing; // %1: the label
};

// The texts are built once, on the first call, and live until the program ends, so callers may
// keep the reference. A kind other than location or tag gets the group's texts, the same fallback
// as in kindIndex and categoryFor.
const KindTexts &textsFor(StripType kind)
{
    static const KindTexts group{u"group"_s, u"Making new group"_s, u"Editing lights in group: %1"_s};
    static const KindTexts location{u"location"_s, u"Making new location"_s, u"Editing lights in location: %1"_s};
    static const KindTexts tag{u"tag"_s, u"Making new Tag"_s, u"Editing lights tagged: %1"_s};
    return kind == StripType::Location ? location : kind == StripType::Tag ? tag : group;
}

// The result is always 0, 1 or 2, and namingPopover relies on that range to stay within its array.
std::size_t kindIndex(StripType kind)
{
    return kind == StripType::Location ? 1 : kind == StripType::Tag ? 2 : 0;
}

ManualController::Category categoryFor(StripType kind)
{
    return kind == StripType::Location ? ManualController::Locations
           : kind == StripType::Tag    ? ManualController::Tags
                                       : ManualController::Groups;
}

// The confirm button carries a tag other than 0; the cancel button, and no sender at all,
// cancel.
bool confirms(const QAbstractButton *sender)
{
    // A button without a "tag" property gives an invalid variant, which converts to 0 and so
    // counts as cancelling.
    return sender && sender->property("tag").toInt() != 0;
}

// The list borrows the strips and owns nothing. Use it before anything rebuilds the strips, as the
// callers here do by passing it straight to the engine.
QList<const StripIdentity *> identities(const QList<LampControlStrip *> &strips)
{
    QList<const StripIdentity *> list;
    for (const LampControlStrip *strip : strips)
        list.append(strip);
    return list;
}

// Pops `menu` up as the button's menu, with its top-left corner 30 pixels below the
// button's top-left corner.
void popUpAtButton(QMenu *menu, const QAbstractButton *button)
{
    if (!menu || !button || !button->parentWidget())
        return;
    // A widget's x and y are relative to its parent, so it is the parent that maps the point to
    // the screen. A button at (10, 12) gives the point (10, 42) in the parent.
    const QPoint corner(button->x(), button->y() + 30);
    menu->popup(button->parentWidget()->mapToGlobal(corner));
}

} // namespace

// Reads back what addMenuItem stored: identifier first, label second. A null item or one without
// data gives two empty strings, as value() tolerates an index out of range.
ManualController::MenuRecord ManualController::recordOfMenuItem(const QAction *menuItem)
{
    const QStringList data = menuItem ? menuItem->data().toStringList() : QStringList();
    return {data.value(0), data.value(1)};
}

void ManualController::addMenuItem(QMenu *menu, const MenuRecord &record,
                                   std::function<void(const MenuRecord &)> step)
{
    QAction *item = menu->addAction(menuTextFor(record.label));
    item->setData(QStringList{record.ID, record.label});
    // The lambda keeps its own copies of the record and the step, so both outlive this call and
    // the caller's variables.
    connect(item, &QAction::triggered, this, [this, record, step = std::move(step)] {
        // The step is queued and runs from the event loop, after the menu has finished dealing
        // with the click. It may therefore open a modal alert or rebuild menus and strips without
        // doing so inside the menu's own signal.
        QMetaObject::invokeMethod(this, [record, step] { step(record); }, Qt::QueuedConnection);
    });
}

void ManualController::setNamingPopover(StripType kind, bool editing, WeakDelegate<PopoverInterface> popover,
                                        QWidget *window, QLineEdit *field)
{
    namingPopover(kind, editing) = {popover, window, field};
    // A window may serve more than one kind or mode, so it is registered only the first time it is
    // seen.
    if (window && !m_namingPopovers.contains(window))
        addNamingPopover(window);
}

ManualController::NamingPopover &ManualController::namingPopover(StripType kind, bool editing)
{
    // Each kind has two neighbouring slots, making first and editing second. Making a location is
    // 1 * 2 + 0 = 2 and editing a tag is 2 * 2 + 1 = 5, so the array needs six slots in the order
    // of kindIndex.
    return m_namingPopoverOutlets[kindIndex(kind) * 2 + (editing ? 1 : 0)];
}

void ManualController::showNamingPopover(StripType kind, bool editing)
{
    const NamingPopover &outlet = namingPopover(kind, editing);
    // The pop-over is held weakly and may be absent, so it is fetched at each use. Without it the
    // mode has no name field to show, and only a log line is written.
    PopoverInterface *popover = outlet.popover.get();
    if (!popover) {
        logLine(LogLevel::Error, u"There is no pop-over to name the %1"_s.arg(textsFor(kind).noun));
        return;
    }
    const QRectF anchor = m_layoutManager ? m_layoutManager->getRectFormakeGroupPopover() : QRectF();
    popover->showRelativeToRectOfViewPreferredEdge(anchor, m_container, Qt::RightEdge);
    // The focus is given after the pop-over is shown, so that the user can type the name at once.
    if (outlet.field)
        outlet.field->setFocus(Qt::PopupFocusReason);
}

void ManualController::closeNamingPopover(StripType kind, bool editing)
{
    if (QWidget *window = namingPopover(kind, editing).window)
        window->close();
}

void ManualController::closeAllNamingPopovers()
{
    for (const NamingPopover &outlet : m_namingPopoverOutlets) {
        if (outlet.window)
            outlet.window->close();
    }
}

// Tells whether the record still exists as well as what it is called: no value means it is gone,
// while an empty string is a record without a label. Tags are looked up through tagNamed, so a
// tag's identifier serves as its name there.
std::optional<QString> ManualController::knownLabel(StripType kind, const QString &recordID) const
{
    const std::optional<PlistDict> record = kind == StripType::Location ? m_engineRoom.locationWithID(recordID)
                                            : kind == StripType::Tag    ? m_engineRoom.tagNamed(recordID)
                                                                        : m_engineRoom.groupWithID(recordID);
    if (!record)
        return std::nullopt;
    return record->string(RecordKeys::labelKey);
}

// ---- menus of a group strip's action buttons ----

void ManualController::editGroupActionButton(const QAbstractButton *sender)
{
    // The menus are filled afresh before each pop-up, so that they list the groups as they are now
    // and not as they were at the last click.
    fillMembershipMenus();
    popUpAtButton(editGroupMenu(), sender);
}

void ManualController::deleteGroupActionButton(const QAbstractButton *sender)
{
    fillMembershipMenus();
    popUpAtButton(deleteGroupMenu(), sender);
}

// ---- selection ----

void ManualController::deselectAndShowAllLampSelectionButtons()
{
    for (LampControlStrip *strip : std::as_const(m_collection)) {
        if (strip->isGroup())
            continue;
        strip->setSelected(false);
        strip->showSelectedButton(true);
    }
}

void ManualController::deselectAndShowAllGroupSelectionButtons()
{
    for (LampControlStrip *strip : std::as_const(m_collection)) {
        if (!strip->isGroup())
            continue;
        strip->setSelected(false);
        strip->showSelectedButton(true);
    }
}

void ManualController::hideAllSelectionButtons()
{
    // finishMaking and finishEditing hide the boxes first and read the selection afterwards, so
    // hiding a box must leave its strip's selection as it is.
    for (LampControlStrip *strip : std::as_const(m_collection))
        strip->showSelectedButton(false);
}

QList<LampControlStrip *> ManualController::getSelectedLampStrips() const
{
    QList<LampControlStrip *> selected;
    for (LampControlStrip *strip : m_collection) {
        if (!strip->isGroup() && strip->isSelected())
            selected.append(strip);
    }
    return selected;
}

void ManualController::setSelectedLampStripsAndShow(const QList<LampControlStrip *> &strips)
{
    // Every strip is cleared first, groups included, so that a tick left over from earlier cannot
    // slip into the new selection.
    for (LampControlStrip *strip : std::as_const(m_collection))
        strip->setSelected(false);
    for (LampControlStrip *strip : strips) {
        if (strip)
            strip->setSelected(true);
    }
    for (LampControlStrip *strip : std::as_const(m_collection)) {
        if (!strip->isGroup())
            strip->showSelectedButton(true);
    }
}

// Gives the strips on show for the group's members. A member without a strip is left out, so the
// list can be shorter than the group, and an unknown group gives an empty list.
QList<LampControlStrip *> ManualController::getStripsInGroup(const QString &groupID) const
{
    QList<LampControlStrip *> strips;
    const std::optional<PlistArray> members = m_engineRoom.lightsArrayForGroup(groupID);
    if (!members)
        return strips;
    for (const PlistValue &member : members->values()) {
        if (LampControlStrip *strip = getStripWithID(member.toDict().string(RecordKeys::idKey)))
            strips.append(strip);
    }
    return strips;
}

// ---- making ----

void ManualController::startMaking(StripType kind)
{
    closeAllNamingPopovers();
    // The view changes before the boxes are shown, because they must appear on the strips of the
    // view that shows all lamps.
    navigate(textsFor(kind).making, 0, u"0"_s);
    deselectAndShowAllLampSelectionButtons();
    // Clears the name left from the last time, which would otherwise be offered for the new
    // record.
    if (QLineEdit *field = namingPopover(kind, false).field)
        field->clear();
    showNamingPopover(kind, false);
}

void ManualController::finishMaking(StripType kind, const QAbstractButton *sender)
{
    closeNamingPopover(kind, false);
    hideAllSelectionButtons();
    // The selection and the typed name are read before unNavigate, which leaves the view whose
    // strips carry the ticks. Cancelling skips only this step; the boxes and the view are put back
    // either way.
    if (confirms(sender))
        makeMembership(kind, getSelectedLampStrips());
    unNavigate();
}

void ManualController::makeMembership(StripType kind, const QList<LampControlStrip *> &strips)
{
    // Confirming with no lamp ticked makes nothing, so no empty group, location or tag arises from
    // here.
    if (strips.isEmpty())
        return;
    if (m_layoutManager)
        m_layoutManager->saveWindowState();
    const QLineEdit *field = namingPopover(kind, false).field;
    const QString name = field ? field->text() : QString();
    const QList<const StripIdentity *> lamps = identities(strips);
    switch (kind) {
    case StripType::Location:
        m_engineRoom.makeLocationNamed(lamps, name);
        break;
    case StripType::Tag:
        m_engineRoom.makeTagNamed(lamps, name);
        break;
    default:
        m_engineRoom.makeGroupNamed(lamps, name);
        break;
    }
    // The strips are rebuilt only if the panel is showing this category; otherwise the new record
    // would have no strip to appear in.
    if (isCategoryOn(categoryFor(kind)))
        refreshSetUpUsingRecycling(true);
}

// ---- editing ----

void ManualController::startEditing(StripType kind, const MenuRecord &record)
{
    const KindTexts &texts = textsFor(kind);
    // This check comes before any pop-over is closed or the view changes, so a menu item whose
    // record has gone leaves the panel as it was.
    if (!knownLabel(kind, record.ID)) {
        logLine(LogLevel::Ordinary, u"Unable to find ID for %1 %2:"_s.arg(texts.noun, record.label));
        return;
    }
    const std::optional<PlistArray> members = kind == StripType::Location ? m_engineRoom.lightsArrayForLocation(record.ID)
                                              : kind == StripType::Tag ? m_engineRoom.lightsArrayForTag(record.ID)
                                                                       : m_engineRoom.lightsArrayForGroup(record.ID);
    closeAllNamingPopovers();
    navigate(texts.editing.arg(record.label), 0, u"0"_s);
    const NamingPopover &outlet = namingPopover(kind, true);
    if (outlet.field)
        outlet.field->setText(record.label);

    logLine(LogLevel::Detailed, u"lamps inclued in %1:"_s.arg(record.label));
    QList<LampControlStrip *> strips;
    // No members found is treated like an empty list: editing still starts, with nothing ticked.
    // Strips are looked up after navigate, so that they belong to the view now shown.
    for (const PlistValue &value : members ? members->values() : QList<PlistValue>()) {
        const PlistDict member = value.toDict();
        const QString lampID = member.string(RecordKeys::idKey);
        logLine(LogLevel::Detailed, u"%1, %2"_s.arg(lampID, member.string(RecordKeys::labelKey)));
        if (LampControlStrip *strip = getStripWithID(lampID))
            strips.append(strip);
    }
    setSelectedLampStripsAndShow(strips);
    // Kept for finishEditing, which learns only the kind and the button pressed and needs the
    // identifier to tell records with the same label apart.
    m_editedRecord = record;
    m_editedKind = kind;
    showNamingPopover(kind, true);
}

void ManualController::finishEditing(StripType kind, const QAbstractButton *sender)
{
    closeNamingPopover(kind, true);
    hideAllSelectionButtons();
    // The record is taken out as it is read, so one start of editing can be finished only once. If
    // the kind differs, m_editedRecord stays in place for the mode it belongs to.
    const std::optional<MenuRecord> record =
        m_editedKind == kind ? std::exchange(m_editedRecord, std::nullopt) : std::nullopt;
    if (confirms(sender)) {
        const QLineEdit *field = namingPopover(kind, true).field;
        const QString typed = field ? field->text() : QString();
        // The field names what is edited: a record whose label it no longer shows (or
        // that has gone meanwhile) is left alone.
        const std::optional<QString> label = record ? knownLabel(kind, record->ID) : std::nullopt;
        // With the label "Hall", a field showing "Hall" lets the edit through and "Hall 2" only
        // logs an error, so typing here does not rename. The label is asked for again because it
        // may have changed since editing began.
        if (!label || *label != typed) {
            logLine(LogLevel::Error, u"unable to find ID for %1"_s.arg(typed));
        } else {
            const QList<const StripIdentity *> lamps = identities(getSelectedLampStrips());
            switch (kind) {
            case StripType::Location:
                m_engineRoom.editLocationLamps(record->ID, lamps);
                break;
            case StripType::Tag:
                m_engineRoom.editTagLamps(record->ID, lamps);
                break;
            default:
                m_engineRoom.editGroupLamps(record->ID, lamps);
                break;
            }
        }
    }
    // Reached on every path, so cancelling or a failed check also returns to the earlier view.
    unNavigate();
}

// ---- deleting ----

void ManualController::removeMembership(StripType kind, const MenuRecord &record)
{
    const QString noun = textsFor(kind).noun;
    if (m_layoutManager)
        m_layoutManager->saveWindowState();
    AlertPresenter *alerts = m_alerts.get();
    // Deleting needs the user's consent, so without a presenter to ask with, the record is kept.
    if (!alerts) {
        logLine(LogLevel::Error, u"Nothing to ask with before deleting the %1 %2: it is kept"_s.arg(noun, record.label));
        return;
    }
    const int choice = alerts->runModalAlert(
        u"Are you sure?"_s, u"Are you sure you want to delete the %1: %2"_s.arg(noun, record.label),
        {u"Delete"_s, u"Cancel"_s}, 1); // Return keeps it
    // The choice is an index into the button list above: 0 is Delete and 1 is Cancel. Anything
    // other than 0 keeps the record, so changing the order of the buttons means changing this
    // test.
    if (choice != 0)
        return;
    // Looked up again because the record may have gone while the alert was waiting for an answer.
    if (knownLabel(kind, record.ID)) {
        switch (kind) {
        case StripType::Location:
            m_engineRoom.removeLocationWithID(record.ID);
            break;
        case StripType::Tag:
            m_engineRoom.removeTag(record.ID);
            break;
        default:
            m_engineRoom.removeGroupWithID(record.ID);
            break;
        }
    }
    // Runs even when the record was already gone, so that a strip still standing for it
    // disappears.
    refreshSetUpUsingRecycling(true);
}
