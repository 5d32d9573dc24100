/*
 * Turns the engine's lamp, group, location and tag records into a list of control strips. setUp()
 * is the build path: it fetches the lamps, appends strips kind by kind through appendStrip(), then
 * orders, lays out and announces them, or arms the retry timer when there are no lamps. A rebuild
 * goes through refreshSetUpUsingRecycling(), which first moves the old strips out of m_collection,
 * into the recycler or to deletion. m_collection holds the display order and m_stripsByID mirrors
 * it for lookups, so a change to the one must be carried over to the other.
 */
#include "panel/ManualController.h"

#include "colour/RBButtonBackground.h"
#include "effects/EffectStore.h"
#include "engine/EngineRoom.h"
#include "engine/RecordKeys.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "panel/ControlStripView.h"
#include "panel/LampControlStrip.h"
#include "panel/LayoutManager.h"
#include "panel/MenuText.h"
#include "panel/StripContainer.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QThread>

#include <algorithm>

using namespace Qt::StringLiterals;

// The menu pointers start on the controller's own menus. This relies on the two unique_ptr members
// being declared before the pointers that are initialised from them.
ManualController::ManualController(EngineRoom &engine, WeakDelegate<StripEngine> stripEngine,
                                   UserDefaults &defaults, QObject *parent)
    : QObject(parent), m_engineRoom(engine), m_stripEngine(stripEngine), m_defaults(defaults),
      m_ownStatusMenu(std::make_unique<QMenu>()), m_ownPresetSubMenu(std::make_unique<QMenu>(u"Presets"_s)),
      m_statusMenu(m_ownStatusMenu.get()), m_statusPresetSubMenu(m_ownPresetSubMenu.get())
{
    for (auto &menu : m_groupMenus) {
        menu = std::make_unique<QMenu>();
        // Offered once it holds a group, location or tag.
        menu->menuAction()->setEnabled(false);
    }

    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(RetryMilliseconds);
    connect(&m_retryTimer, &QTimer::timeout, this, &ManualController::setUp);

    m_setUpBuffer.setSingleShot(true);
    m_setUpBuffer.setInterval(CoalescedRebuildMilliseconds);
    connect(&m_setUpBuffer, &QTimer::timeout, this, &ManualController::refreshSetUpOnMainThread);

    m_colourWellsShown = stripsHaveColourWells();
    connect(&m_defaults, &UserDefaults::valueChanged, this, &ManualController::followSetting);

    m_postponedRebuild.setSingleShot(true);
    m_postponedRebuild.setInterval(PostponedRebuildMilliseconds);
    connect(&m_postponedRebuild, &QTimer::timeout, this, [this] {
        // The flag is read and reset before the call because the call may postpone itself again.
        // With a pending false, recycle is false and the flag returns to true; if a pop-over is
        // still open, true && false stores false again, so the request without recycling survives
        // another wait.
        const bool recycle = m_postponedRecycle;
        m_postponedRecycle = true;
        refreshSetUpUsingRecycling(recycle);
    });
}

ManualController::~ManualController()
{
    // The views on show go with the container, the strips with this object; the views
    // set aside for recycling go now.
    for (LampControlStrip *strip : std::as_const(m_collection))
        strip->deactivate();
    emptyRecycler();
}

// ---- outlets ----

void ManualController::setStripContainer(StripContainer *container) { m_container = container; }

void ManualController::setNavigationButton(Category category, QAbstractButton *button,
                                           RBButtonBackground *background)
{
    m_navButtons[category] = button;
    m_navButtonBackgrounds[category] = background;
    if (button)
        button->setCheckable(true);
}

void ManualController::setReNamePopover(WeakDelegate<RenamePopover> popover, QLineEdit *field)
{
    m_reNamePopover = popover;
    m_reNameEditingField = field;
}

void ManualController::setColourPicker(WeakDelegate<ColourPickerInterface> picker,
                                       WeakDelegate<PopoverInterface> popover)
{
    m_theColourPicker = picker;
    m_newColourPickerPopover = popover;
}

void ManualController::addNamingPopover(QWidget *popover) { m_namingPopovers.append(popover); }

void ManualController::setStatusItem(QSystemTrayIcon *item)
{
    m_statusItem = item;
    if (item)
        item->setContextMenu(m_statusMenu);
}

bool ManualController::isCategoryOn(Category category) const
{
    // A live button's check state decides; the stored flag counts only while there is no button.
    const QAbstractButton *button = m_navButtons[category];
    return button ? button->isChecked() : m_categoryOn[category];
}

void ManualController::setCategoryOn(Category category, bool on)
{
    // Stored even when a button exists, so the category keeps the last state set here if the
    // button is destroyed and its QPointer turns null.
    m_categoryOn[category] = on;
    if (QAbstractButton *button = m_navButtons[category])
        button->setChecked(on);
    if (RBButtonBackground *background = m_navButtonBackgrounds[category]) {
        background->setColoured(on);
        background->update();
    }
}

// ---- panel build ----

void ManualController::setUp()
{
    // Any call takes the place of a pending retry, so a build started by hand is not followed by a
    // second one from the timer.
    m_retryTimer.stop();
    // The first attempt leaves the sockets alone; each later one, whether a retry or a rebuild,
    // invalidates them before asking for lamps.
    if (m_attemptedSetUp)
        m_engineRoom.invalidateSockets();
    m_attemptedSetUp = true;

    // At least one category must be on, otherwise the panel would have nothing to build, so the
    // lamps are switched on as the fallback.
    bool anyOn = false;
    for (int category = 0; category < CategoryCount; ++category)
        anyOn = anyOn || isCategoryOn(static_cast<Category>(category));
    if (!anyOn)
        setCategoryOn(Lamps, true);

    if (!m_setUp)
        Q_EMIT preparingFirstSetUp();
    m_lastSelectedPreset = -1;
    // Only the pointers are dropped here, no strip is deleted. refreshSetUpUsingRecycling() has
    // already dealt with the old strips, and indexStrips() then empties the lookup to match.
    m_collection.clear();
    indexStrips();
    rebuildStatusMenu();

    // No filter is treated as type 0, so the switch below fetches all lamps for it.
    const int filterType = m_geFilterFish ? m_geFilterFish->type : 0;
    const QString filterID = m_geFilterFish ? m_geFilterFish->ID : QString();
    std::optional<PlistArray> lamps;
    switch (static_cast<StripType>(filterType)) {
    case StripType::None:
        lamps = m_engineRoom.lightsArray();
        break;
    case StripType::Group:
        lamps = m_engineRoom.lightsArrayForGroup(filterID);
        break;
    case StripType::Location:
        lamps = m_engineRoom.lightsArrayForLocation(filterID);
        break;
    case StripType::Tag:
        lamps = m_engineRoom.lightsArrayForTag(filterID);
        break;
    // A zone drill-down leaves lamps unset; buildZoneStrips() later fetches the one lamp it needs.
    default:
        break;
    }
    // Within a drill-down an empty result is a valid answer and the build completes. A location
    // (type 3) without members gives an empty panel, while type 0 without lamps goes into the
    // retry.
    const bool drillDown = filterType >= 2 && filterType <= 5;
    if ((!lamps || lamps->size() == 0) && !drillDown) {
        logLine(LogLevel::Ordinary, u"No lights found, trying again in 1.5s"_s);
        Q_EMIT throbberChanged(true);
        // One timer, restarted: a toggle or a layout switch meanwhile joins this chain.
        m_retryTimer.start();
        return;
    }
    Q_EMIT throbberChanged(false);

    // A drill-down shows its members even when the lamps toggle is off.
    if (isCategoryOn(Lamps) || m_geFilterFish)
        buildLampStrips(lamps);
    // One counter runs on through the kinds, starting at 1 because the "All" strip takes tag 0.
    // With two groups and one location shown, the groups get 1 and 2 and the location 3. Lamp
    // strips are numbered separately, by their index.
    int counter = 1;
    // These three are called whatever the toggles say, since they also refill the edit and delete
    // menus; each decides for itself whether to add strips.
    buildGroupKind(StripType::Group, counter);
    buildGroupKind(StripType::Location, counter);
    buildGroupKind(StripType::Tag, counter);
    if (isCategoryOn(All) && !m_geFilterFish)
        buildAllLampsStrip();
    if (filterType == static_cast<int>(StripType::Zone))
        buildZoneStrips(counter);

    // The order matters: the layout follows m_collection, so sorting has to come before placing,
    // and the targets are announced once both are done.
    applySortOrder();
    recalculateControlStripPositions();
    populateLampsPopUp();
    // The state is updated before setUpCompleted() so that a slot asking isSetUp(),
    // isRebuildPending() or completedBuilds() sees the finished build.
    m_setUp = true;
    m_setUpBufferPending = false;
    ++m_completedBuilds;
    addMissingBuiltInEffects();
    Q_EMIT setUpCompleted();
}

void ManualController::addMissingBuiltInEffects() { EffectStore(m_defaults).addBuiltInEffects(); }

void ManualController::rebuildStatusMenu()
{
    if (m_statusItem)
        m_statusItem->setContextMenu(m_statusMenu);
    updateDockIcon();
    if (!m_statusMenu)
        return;
    // A menu handed in by useStatusMenu() is never cleared here. Its owner resets it in answer to
    // the signal, and the build then appends the strip entries below whatever the owner put back.
    if (m_statusMenu != m_ownStatusMenu.get()) {
        Q_EMIT statusMenuResetRequested();
        return;
    }
    // clear() deletes the actions this menu owns. The presets submenu survives because its action
    // belongs to the submenu itself, so it can be added again below.
    m_statusMenu->clear();
    QAction *show = m_statusMenu->addAction(u"Show manual control"_s);
    connect(show, &QAction::triggered, this, &ManualController::showManualControlRequested);
    m_statusMenu->addSeparator();
    m_statusMenu->addMenu(m_statusPresetSubMenu);
    m_statusMenu->addSeparator();
}

// The menus are borrowed, not owned: QPointer members hold them, and the code that uses the status
// menu checks it for null.
void ManualController::useStatusMenu(QMenu *menu, QMenu *presetsMenu)
{
    m_statusMenu = menu;
    m_statusPresetSubMenu = presetsMenu;
    if (m_statusItem)
        m_statusItem->setContextMenu(menu);
}

void ManualController::addStatusMenuEntry(LampControlStrip *strip)
{
    if (!m_statusMenu)
        return;
    QAction *entry = m_statusMenu->addAction(menuTextFor(strip->objectForKey(RecordKeys::labelKey).toString()));
    strip->setStatusBarMenuItem(entry);
}

// Every strip of a build enters through here, which keeps m_collection and the identifier index in
// step. The tag and the optional status menu entry are set in the same place.
void ManualController::appendStrip(LampControlStrip *strip, int tag, bool withStatusEntry)
{
    strip->setTag(tag);
    m_collection.append(strip);
    indexStrip(strip);
    if (withStatusEntry)
        addStatusMenuEntry(strip);
}

void ManualController::buildLampStrips(const std::optional<PlistArray> &lamps)
{
    if (!lamps)
        return;
    for (qsizetype i = 0; i < lamps->size(); ++i) {
        const PlistDict lamp = lamps->at(i).toDict();
        if (!lamp.contains(RecordKeys::idKey))
            continue;
        // The tag is the lamp's index in the engine's array, so a skipped record leaves a gap: of
        // three lamps where the second has no identifier, the strips get tags 0 and 2.
        appendStrip(makeControlStripForLampOfType(lamp, StripType::Lamp), static_cast<int>(i), true);
    }
}

std::optional<PlistArray> ManualController::recordsOfKind(StripType type) const
{
    // Any type other than Group and Location is answered with the tags, so callers must pass one
    // of the three membership kinds.
    return type == StripType::Group      ? m_engineRoom.groupsArray()
           : type == StripType::Location ? m_engineRoom.locationssArray()
                                         : m_engineRoom.tagsArray();
}

void ManualController::fillMembershipMenus()
{
    for (const StripType type : {StripType::Group, StripType::Location, StripType::Tag})
        fillMenusOfKind(type, recordsOfKind(type));
}

void ManualController::fillMenusOfKind(StripType type, const std::optional<PlistArray> &records)
{
    // Each kind has two neighbouring slots, edit then delete. A location has kind 1 and so uses
    // menus 2 and 3, the same slots that editLocationMenu() and deleteLocationMenu() return.
    const auto kind = static_cast<size_t>(type == StripType::Group ? 0 : type == StripType::Location ? 1 : 2);
    QMenu *editMenu = m_groupMenus[kind * 2].get();
    QMenu *deleteMenu = m_groupMenus[kind * 2 + 1].get();
    editMenu->clear();
    deleteMenu->clear();
    // Without records the loop is skipped, so both menus stay empty and end up disabled.
    for (qsizetype i = 0; records && i < records->size(); ++i) {
        const PlistDict record = records->at(i).toDict();
        const MenuRecord item{record.string(RecordKeys::idKey), record.string(RecordKeys::labelKey)};
        addMenuItem(editMenu, item, [this, type](const MenuRecord &chosen) { startEditing(type, chosen); });
        addMenuItem(deleteMenu, item, [this, type](const MenuRecord &chosen) { removeMembership(type, chosen); });
    }
    // An empty submenu is not offered: there is nothing in it to choose.
    editMenu->menuAction()->setEnabled(!editMenu->isEmpty());
    deleteMenu->menuAction()->setEnabled(!deleteMenu->isEmpty());
}

void ManualController::buildGroupKind(StripType type, int &counter)
{
    const Category category = type == StripType::Group ? Groups : type == StripType::Location ? Locations : Tags;
    const std::optional<PlistArray> records = recordsOfKind(type);
    // Filled before the early return, so the menus follow the engine even when this kind's toggle
    // is off or a drill-down is active.
    fillMenusOfKind(type, records);
    if (!records || !isCategoryOn(category) || m_geFilterFish)
        return;
    for (qsizetype i = 0; i < records->size(); ++i) {
        const PlistDict record = records->at(i).toDict();
        const QString recordID = record.string(RecordKeys::idKey);
        // A record without an identifier gets no strip and uses up no counter value, so the tags
        // stay consecutive, unlike those of the lamps.
        if (recordID.isEmpty())
            continue;
        // The settings are written into a copy of the record, and after it, so for a key that both
        // hold the rolled-up setting wins.
        PlistDict merged = record.deepCopy();
        merged.insert(RecordKeys::idKey, recordID);
        const PlistDict settings = type == StripType::Group      ? m_engineRoom.settingsForGroup(recordID)
                                   : type == StripType::Location ? m_engineRoom.settingsForLocation(recordID)
                                                                 : m_engineRoom.settingsForTag(recordID);
        for (const QString &key : settings.keys())
            merged.insert(key, settings.value(key));
        appendStrip(makeControlStripForLampOfType(merged, type), counter++, true);
    }
}

// Builds the strip for all lamps as a group with identifier "0". The same identifier makes
// sendSettingsToStripsInGroup() address every lamp and keeps the strip out of countGroupStrips().
void ManualController::buildAllLampsStrip()
{
    PlistDict record;
    record.insert(RecordKeys::idKey, u"0"_s);
    const PlistDict settings = m_engineRoom.settingsForGroup(u"0"_s);
    for (const QString &key : settings.keys())
        record.insert(key, settings.value(key));
    // Inserted after the settings so that a label among them cannot replace "All".
    record.insert(RecordKeys::labelKey, u"All"_s);
    appendStrip(makeControlStripForLampOfType(record, StripType::Group), 0, true);
}

// Needs an active filter, because it dereferences m_geFilterFish unchecked; setUp() calls it only
// for a zone filter. If the lamp is unknown or has no zones, no strips are added and the build
// still completes.
void ManualController::buildZoneStrips(int &counter)
{
    const std::optional<PlistDict> lamp = m_engineRoom.lampWithID(m_geFilterFish->ID);
    if (!lamp || !lamp->contains(RecordKeys::zonesKey))
        return;
    const PlistArray zones = lamp->array(RecordKeys::zonesKey);
    QList<PlistDict> sorted;
    for (qsizetype i = 0; i < zones.size(); ++i)
        sorted.append(zones.at(i).toDict());
    // Strips follow the zone number, whatever order the engine lists them in; zones with equal
    // numbers keep their listed order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const PlistDict &a, const PlistDict &b) {
        return a.integer(RecordKeys::zoneKey) < b.integer(RecordKeys::zoneKey);
    });
    const bool on = lamp->boolean(RecordKeys::onoffKey);
    const QString lampID = lamp->string(RecordKeys::idKey);
    for (const PlistDict &zone : std::as_const(sorted)) {
        const qint64 number = zone.integer(RecordKeys::zoneKey);
        PlistDict record = zone.deepCopy();
        // The on/off state is taken from the lamp, so all its zones show the same one. For lamp
        // "a1" and zone 3 the strip gets identifier "a1-3" and label "zone 3", which keeps it
        // apart from the lamp's own strip in the shared index.
        record.insert(RecordKeys::onoffKey, on);
        record.insert(RecordKeys::idKey, u"%1-%2"_s.arg(lampID).arg(number));
        record.insert(RecordKeys::labelKey, u"zone %1"_s.arg(number));
        // Zones get no entry in the status menu, hence false.
        appendStrip(makeControlStripForLampOfType(record, StripType::Zone), counter++, false);
    }
}

void ManualController::recalculateControlStripPositions()
{
    if (m_layoutManager) {
        QList<QWidget *> views;
        for (const LampControlStrip *strip : std::as_const(m_collection))
            views.append(strip->getControlStripView());
        // The callback lets the layout manager recognise a view that the user is dragging; a view
        // that is not a ControlStripView counts as not dragged.
        m_layoutManager->layOutStripViews(views, [](const QWidget *view) {
            const auto *stripView = qobject_cast<const ControlStripView *>(view);
            return stripView && stripView->isBeingDragged();
        });
    }
    // Emitted even without a layout manager, because the strips may have changed all the same.
    Q_EMIT stripsPlaced();
}

bool ManualController::rebuildMustWait() const
{
    for (const LampControlStrip *strip : m_collection) {
        if (strip->popoverIsOpen())
            return true;
        for (const QPointer<QWidget> &popover : m_namingPopovers) {
            if (popover && popover->isVisible())
                return true;
        }
    }
    return false;
}

// Takes down the strips on show and builds the panel again. With recycling they are kept for the
// next build to find by identifier and type; without it both they and the recycler's content are
// deleted, so every strip is made anew.
void ManualController::refreshSetUpUsingRecycling(bool recycle)
{
    if (rebuildMustWait()) {
        // One postponement at a time; a request without recycling wins over one with.
        m_postponedRecycle = m_postponedRecycle && recycle;
        m_postponedRebuild.start();
        return;
    }
    m_postponedRebuild.stop();
    // Emptied before setUp() runs, otherwise the build could pick up strips kept from an earlier
    // one.
    if (!recycle)
        emptyRecycler();
    // The collection and its index are emptied before any strip is touched, so a lookup made
    // meanwhile cannot return a strip that is on its way out.
    const QList<LampControlStrip *> shown = std::exchange(m_collection, {});
    indexStrips();
    for (LampControlStrip *strip : shown) {
        strip->deactivate();
        if (recycle)
            recycleStrip(strip);
    }
    // The views leave the container before their strips are deleted or reused. The returned list
    // is not needed, since each strip gives access to its own view.
    if (m_container)
        static_cast<void>(m_container->takeStripViews());
    if (!recycle) {
        for (LampControlStrip *strip : shown)
            discardStrip(strip);
    }
    setUp();
}

void ManualController::refreshSetUpOnMainThread()
{
    if (QThread::currentThread() == thread()) {
        refreshSetUpUsingRecycling(true);
        return;
    }
    // Strips are widgets' partners and must be handled on this object's thread. The queued call
    // has this object as its context, so Qt drops it if the controller is destroyed first.
    QMetaObject::invokeMethod(this, [this] { refreshSetUpUsingRecycling(true); }, Qt::QueuedConnection);
}

namespace {

// The type is part of the key because a group and a location may share an identifier, and a strip
// must not come back as the other kind.
std::pair<QString, int> recyclingKey(const QString &stripID, StripType type)
{
    return {stripID, static_cast<int>(type)};
}

} // namespace

void ManualController::recycleStrip(LampControlStrip *strip)
{
    if (!strip)
        return;
    // A strip is kept once however often it is handed in.
    QList<LampControlStrip *> &kept = m_recycler[recyclingKey(strip->getID(), strip->type())];
    if (!kept.contains(strip))
        kept.append(strip);
}

LampControlStrip *ManualController::recycledStripForIDOfType(const QString &stripID, StripType type)
{
    const auto found = m_recycler.find(recyclingKey(stripID, type));
    if (found != m_recycler.end()) {
        // takeFirst() needs a non-empty list. That holds because every place that removes a strip
        // also erases a list it has emptied; keep to this when adding another.
        LampControlStrip *strip = found->takeFirst();
        if (found->isEmpty())
            m_recycler.erase(found);
        return strip;
    }
    // Nothing kept fits, so a new strip is made with this controller as its QObject parent, which
    // deletes it at the latest.
    auto *strip = new LampControlStrip(stripID, this);
    return strip;
}

QList<LampControlStrip *> ManualController::recycler() const
{
    QList<LampControlStrip *> strips;
    for (const QList<LampControlStrip *> &kept : m_recycler)
        strips.append(kept);
    return strips;
}

// Deletes a strip and its view. The recycler entry goes first, while the identifier and type can
// still be read for the key, so no dangling pointer stays behind; the view goes before the strip
// because it is reached through it.
void ManualController::discardStrip(LampControlStrip *strip)
{
    const auto found = m_recycler.find(recyclingKey(strip->getID(), strip->type()));
    if (found != m_recycler.end() && found->removeAll(strip) > 0 && found->isEmpty())
        m_recycler.erase(found);
    delete strip->getControlStripView();
    delete strip;
}

void ManualController::emptyRecycler()
{
    // Works on a flat copy and clears the map first, since discardStrip() erases from m_recycler
    // and would disturb a loop running over it.
    const QList<LampControlStrip *> kept = recycler();
    m_recycler.clear();
    for (LampControlStrip *strip : kept)
        discardStrip(strip);
}

// ---- lookups ----

LampControlStrip *ManualController::getStripWithID(const QString &stripID) const
{
    // Slot 0 holds the strips that are not groups, zones included; an unknown identifier gives
    // nullptr.
    return m_stripsByID[0].value(stripID, nullptr);
}

LampControlStrip *ManualController::getGroupStripWithID(const QString &stripID) const
{
    return m_stripsByID[1].value(stripID, nullptr);
}

// Must run again whenever m_collection is reordered or emptied, because which strip counts as the
// first of an identifier depends on the order.
void ManualController::indexStrips()
{
    for (QHash<QString, LampControlStrip *> &byID : m_stripsByID)
        byID.clear();
    for (LampControlStrip *strip : std::as_const(m_collection))
        indexStrip(strip);
}

void ManualController::indexStrip(LampControlStrip *strip)
{
    QHash<QString, LampControlStrip *> &byID = m_stripsByID[strip->isGroup() ? 1 : 0];
    if (!byID.contains(strip->getID())) // the first of an identifier is the one found
        byID.insert(strip->getID(), strip);
}

std::optional<PlistDict> ManualController::getSettingsForLampID(const QString &lampID) const
{
    // Answers from the strip on show, not from the engine, so a lamp without a strip has no
    // settings here.
    if (const LampControlStrip *strip = getStripWithID(lampID))
        return strip->getDictionary();
    return std::nullopt;
}

int ManualController::countLightStrips() const
{
    return static_cast<int>(
        std::count_if(m_collection.begin(), m_collection.end(), [](const auto *s) { return !s->isGroup(); }));
}

int ManualController::countGroupStrips() const
{
    return static_cast<int>(std::count_if(m_collection.begin(), m_collection.end(), [](const auto *s) {
        // The "All" strip is a group by type but is not counted as one.
        return s->isGroup() && s->getID() != u"0"_s;
    }));
}

// ---- StripOwner ----

void ManualController::sendSettingsToStripsInGroup(const PlistDict &settings, const QString &groupID)
{
    // The group strip on show says which kind of members it has: a location and a group
    // may share an identifier, and a tag is known by its label.
    std::optional<PlistArray> members;
    // Tested before the strip lookup, so all lamps are reached even when no "All" strip is on
    // show. Any other identifier needs its group strip in the panel; without one members stays
    // unset and nothing happens.
    if (groupID == u"0"_s) {
        members = m_engineRoom.lightsArray();
    } else if (const LampControlStrip *groupStrip = getGroupStripWithID(groupID)) {
        switch (groupStrip->type()) {
        case StripType::Group:
            members = m_engineRoom.lightsArrayForGroup(groupID);
            break;
        case StripType::Location:
            members = m_engineRoom.lightsArrayForLocation(groupID);
            break;
        case StripType::Tag:
            members = m_engineRoom.lightsArrayForTag(groupID);
            break;
        default:
            break;
        }
    }
    if (!members)
        return;
    for (qsizetype i = 0; i < members->size(); ++i) {
        LampControlStrip *strip = getStripWithID(members->at(i).toDict().string(RecordKeys::idKey));
        // Members without a strip in the current panel are skipped, for example when the lamps
        // toggle is off.
        if (!strip)
            continue;
        strip->implementSettingsFromDictionaryWithoutActing(settings);
        strip->imposeTemporaryEmbargo();
    }
}
