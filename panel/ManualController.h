#pragma once

#include "colour/ColourPickerInterface.h"
#include "colour/PopoverInterface.h"
#include "colour/RBButtonBackground.h"
#include "engine/QVLIFXEngineDelegate.h"
#include "foundation/AlertPresenter.h"
#include "foundation/PlistValue.h"
#include "foundation/WeakDelegate.h"
#include "panel/LayoutManager.h"
#include "panel/RenamePopover.h"
#include "panel/StripContainer.h"
#include "panel/StripEngine.h"
#include "panel/StripOwner.h"
#include "panel/StripType.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QHash>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class AlertPresenter;
class EngineRoom;
class QAction;
class QButtonGroup;
class LampControlStrip;
class UserDefaults;

// The current drill-down: the members of a group, location or tag, or the zones of a
// lamp. Type 0 stands for all lamps.
struct NavigationFilter {
    int type = 0;
    QString ID;
};

// The control window's controller: builds the panel of control strips for the chosen
// categories (or the current drill-down), recycles strips between builds, keeps the
// status-bar menu and its badge, and applies the engine's reports to the strips.
//
// Main thread only, except refreshSetUpOnMainThread() and engineIsSsearching(), which
// may be called from any thread. Every delayed call (the retry while no lamp answers,
// the coalesced rebuild, a rebuild put off by an open pop-over, the strip updates) runs
// on this object's timers or queued calls, so it ends with the controller, and finds
// strips again by identifier when it runs.
class ManualController final : public QObject, public QVLIFXEngineDelegate, public StripOwner
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ManualController)

public:
    static constexpr int RetryMilliseconds = 1500;
    static constexpr int CoalescedRebuildMilliseconds = 1500;
    static constexpr int PostponedRebuildMilliseconds = 5000;
    // How long "All blink" keeps the lit lamps dark.
    static constexpr int BlinkMilliseconds = 500;

    // The five categories the toggle buttons choose.
    enum Category { Lamps, Groups, Locations, Tags, All, CategoryCount };

    // Settings of how the panel shows, followed as soon as they change: besides the
    // colour well's "colourPickerType" (non-zero: the strips work with their sliders
    // only), when on, the status item's icon (and the launcher's) counts the lit lamps.
    inline static const QString BadgeIconKey = QStringLiteral("badgeIcon");

    // `stripEngine` is what the strips command (normally an adapter over `engine`).
    ManualController(EngineRoom &engine, WeakDelegate<StripEngine> stripEngine, UserDefaults &defaults,
                     QObject *parent = nullptr);
    ~ManualController() override;

    // ---- outlets ----
    void setStripContainer(StripContainer *container);
    StripContainer *controlPanelContentView() const { return m_container; }
    void setLayoutManager(LayoutManager *layoutManager) { m_layoutManager = layoutManager; }
    // A checkable button per category. Without one the controller keeps the category's
    // state itself (off until set).
    void setNavigationButton(Category category, QAbstractButton *button, RBButtonBackground *background = nullptr);
    bool isCategoryOn(Category category) const;
    void setCategoryOn(Category category, bool on);
    void setNavigationFilter(std::optional<NavigationFilter> filter) { m_geFilterFish = std::move(filter); }
    const std::optional<NavigationFilter> &navigationFilter() const { return m_geFilterFish; }
    void setReNamePopover(WeakDelegate<RenamePopover> popover, QLineEdit *field);
    void setColourPicker(WeakDelegate<ColourPickerInterface> picker, WeakDelegate<PopoverInterface> popover);
    // Where the panel and its strips show their alerts (the factory hands it to every
    // strip it makes); without one nothing asked for is deleted.
    void setAlerts(WeakDelegate<AlertPresenter> alerts) { m_alerts = alerts; }
    // The naming and editing pop-overs: while one is shown a rebuild is put off.
    void addNamingPopover(QWidget *popover);
    // The pop-over that makes (editing false) or edits a group, location or tag, with
    // its name field; it also puts off rebuilds while shown.
    void setNamingPopover(StripType kind, bool editing, WeakDelegate<PopoverInterface> popover, QWidget *window,
                          QLineEdit *field);
    // The status-bar item; without one the menu is kept all the same.
    void setStatusItem(QSystemTrayIcon *item);
    QSystemTrayIcon *statusItem() const { return m_statusItem; }
    // The status menu of the application's status item, filled by every build once its
    // owner has put back its head ("Show manual control", "Presets") on
    // statusMenuResetRequested(). Without one the controller keeps a menu of its own with
    // that head.
    void useStatusMenu(QMenu *menu, QMenu *presetsMenu);
    QMenu *statusMenu() const { return m_statusMenu; }
    QMenu *statusPresetSubMenu() const { return m_statusPresetSubMenu; }
    QMenu *editGroupMenu() const { return m_groupMenus[0].get(); }
    QMenu *deleteGroupMenu() const { return m_groupMenus[1].get(); }
    QMenu *editLocationMenu() const { return m_groupMenus[2].get(); }
    QMenu *deleteLocationMenu() const { return m_groupMenus[3].get(); }
    QMenu *editTagMenu() const { return m_groupMenus[4].get(); }
    QMenu *deleteTagMenu() const { return m_groupMenus[5].get(); }
    // Fills the six menus above from the engine's groups, locations and tags, whatever
    // the panel shows; a menu is offered only while it has items. Every build does it,
    // and so should whatever shows them, since the engine may have learnt more since.
    void fillMembershipMenus();

    // ---- panel build ----
    void setUp();
    void refreshSetUpUsingRecycling(bool recycle);
    // From any thread: a rebuild with recycling, on this object's thread.
    void refreshSetUpOnMainThread();
    // The factory: a wired strip for `record`, its view added to the container.
    LampControlStrip *makeControlStripForLampOfType(const PlistDict &record, StripType type);
    LampControlStrip *recycledStripForIDOfType(const QString &stripID, StripType type);
    void recycleStrip(LampControlStrip *strip);
    void discoverNewBulbs() {}
    void discoverNewBulbsLoop() {}

    bool attemptedSetUp() const { return m_attemptedSetUp; }
    bool isSetUp() const { return m_setUp; }
    bool isRetryPending() const { return m_retryTimer.isActive(); }
    bool isRebuildPending() const { return m_setUpBufferPending; }
    int completedBuilds() const { return m_completedBuilds; }
    const QList<LampControlStrip *> &collection() const { return m_collection; }
    // The strips kept for reuse, in no particular order.
    QList<LampControlStrip *> recycler() const;
    int lastSelectedPreset() const { return m_lastSelectedPreset; }
    void setLastSelectedPreset(int position) { m_lastSelectedPreset = position; }
    // A remembered preset state (a record with "strips"); cleared by stripDidChange().
    const std::optional<PlistDict> &savedPresetDict() const { return m_savedPresetDict; }
    void setSavedPresetDict(std::optional<PlistDict> state) { m_savedPresetDict = std::move(state); }

    // ---- lookups ----
    LampControlStrip *getStripWithID(const QString &stripID) const;
    LampControlStrip *getGroupStripWithID(const QString &stripID) const;
    std::optional<PlistDict> getSettingsForLampID(const QString &lampID) const;
    int countLightStrips() const;
    int countGroupStrips() const;

    // ---- engine reports ----
    void newLampsAdded() override;
    void lampStatesChanged() override;
    void lampZoneStatesChanged() override;
    void newZoneAdded() override;
    void engineIsSsearching(bool searching) override { static_cast<void>(searching); }

    void updateLamps(const std::optional<PlistArray> &lamps);
    void updateGroups(const std::optional<PlistArray> &groups);
    void updateLocations(const std::optional<PlistArray> &locations);
    void updateTags(const std::optional<PlistArray> &tags);
    void updateGroupAll();

    // ---- badge ----
    // The status item's icon, and the count on the desktop's launcher
    // (launcherBadgeUpdated()).
    void updateDockIcon();
    int countLampsLit();
    int lightsOn() const { return m_lightsOn; }

    // ---- actions ----
    void allOn();
    void allOff();
    // Every lamp that is lit goes dark for BlinkMilliseconds and comes back on.
    void allBlink();
    void stripDidChange();

    // ---- layout switches and category toggles ----
    // A layout menu item (its data is the layout) or the toolbar's layout control
    // switches the layout; every strip is made anew from the new layout's template.
    // The menu item also closes the edit-group and edit-location pop-overs
    // (closeEditPopoversRequested()).
    void switchTheme(const QAction *menuItem);
    void switchThemeToolBarControl(const QButtonGroup *control);
    // The action of the five category toggles: colours the toggle's background while it
    // is on and rebuilds the panel. Anything else is ignored.
    void handleControl(QAbstractButton *sender);

    // ---- navigation ----
    // Narrows the panel to the members of a group, location or tag (types 2 to 4), the
    // zones of a lamp (5) or all lamps (0), with `description` shown in the bar.
    void navigate(const QString &description, int type, const QString &ID);
    // The drill-down buttons' actions: the strip is the one whose view holds `sender`.
    void navigateToZones(const QAbstractButton *sender);
    void navigateToGroup(const QAbstractButton *sender);
    void navigateToLocation(const QAbstractButton *sender);
    void navigateToTag(const QAbstractButton *sender);
    // Back to the strips of the toggles that are on.
    void unNavigate();
    // The lamps toggle on, the four others off, rebuilding once per change.
    void showOnlyLamps();

    // ---- strip order ----
    // The order the user gave the strips is kept in "sortOrder": one record ("ID",
    // "group", "sortOrder") per strip on show, in display order.
    // Puts the strips of a build into the stored order; those it does not name follow,
    // in build order.
    void applySortOrder();
    LampControlStrip *getStripAtSortedPosition(int position) const;
    void saveStripOrder();
    // The position of the first strip other than `strip` whose view holds `point` (in
    // the strip container's coordinates), or -1.
    int positionForPointExcludeStrip(QPointF point, const LampControlStrip *strip) const;
    // Moves `strip` to `position` (counted before it is taken out) and lays the others
    // out around it.
    void insertStripIntoPosition(LampControlStrip *strip, int position);

    // ---- group, location and tag editing (ManualControllerGroupEditing.cpp) ----
    // The items of the edit and delete menus carry the record's identifier (a tag's is
    // its label) and its label as their data, read by recordOfMenuItem().
    struct MenuRecord {
        QString ID;
        QString label;
    };
    static MenuRecord recordOfMenuItem(const QAction *menuItem);
    // A group strip's action buttons: the menu opens below the button's top edge.
    void editGroupActionButton(const QAbstractButton *sender);
    void deleteGroupActionButton(const QAbstractButton *sender);
    void deselectAndShowAllLampSelectionButtons();
    void deselectAndShowAllGroupSelectionButtons();
    void hideAllSelectionButtons();
    QList<LampControlStrip *> getSelectedLampStrips() const;
    void setSelectedLampStripsAndShow(const QList<LampControlStrip *> &strips);
    QList<LampControlStrip *> getStripsInGroup(const QString &groupID) const;
    // Making: all lamps with their selection boxes, then the pop-over; its buttons close
    // it (a sender with tag 0 cancels) and hand the ticked lamp strips to the engine.
    void makeGroupStep1() { startMaking(StripType::Group); }
    void makeLocationStep1() { startMaking(StripType::Location); }
    void makeTagStep1() { startMaking(StripType::Tag); }
    void showMakeGroupPopover() { showNamingPopover(StripType::Group, false); }
    void showmakeLocationPopover() { showNamingPopover(StripType::Location, false); }
    void showmakeTagPopover() { showNamingPopover(StripType::Tag, false); }
    void makeGroupPopoverClose(const QAbstractButton *sender) { finishMaking(StripType::Group, sender); }
    void makeLocationPopoverClose(const QAbstractButton *sender) { finishMaking(StripType::Location, sender); }
    void makeTagPopoverClose(const QAbstractButton *sender) { finishMaking(StripType::Tag, sender); }
    void makeGroup(const QList<LampControlStrip *> &strips) { makeMembership(StripType::Group, strips); }
    void makeLocation(const QList<LampControlStrip *> &strips) { makeMembership(StripType::Location, strips); }
    void makeTag(const QList<LampControlStrip *> &strips) { makeMembership(StripType::Tag, strips); }
    // Editing the record of an edit menu's item: its lamps ticked among all lamps.
    void editGroupStep1(const QAction *menuItem) { startEditing(StripType::Group, recordOfMenuItem(menuItem)); }
    void editLocationStep1(const QAction *menuItem) { startEditing(StripType::Location, recordOfMenuItem(menuItem)); }
    void editTagStep1(const QAction *menuItem) { startEditing(StripType::Tag, recordOfMenuItem(menuItem)); }
    void showEditGroupPopover() { showNamingPopover(StripType::Group, true); }
    void showEditLocationPopover() { showNamingPopover(StripType::Location, true); }
    void showEditTagPopover() { showNamingPopover(StripType::Tag, true); }
    void editGroupPopoverClose(const QAbstractButton *sender) { finishEditing(StripType::Group, sender); }
    void editLocationPopoverClose(const QAbstractButton *sender) { finishEditing(StripType::Location, sender); }
    void editTagPopoverClose(const QAbstractButton *sender) { finishEditing(StripType::Tag, sender); }
    // Deleting the record of a delete menu's item, once the user has confirmed.
    void removeGroup(const QAction *menuItem) { removeMembership(StripType::Group, recordOfMenuItem(menuItem)); }
    void removeLocation(const QAction *menuItem) { removeMembership(StripType::Location, recordOfMenuItem(menuItem)); }
    void removeTag(const QAction *menuItem) { removeMembership(StripType::Tag, recordOfMenuItem(menuItem)); }

    // ---- StripOwner ----
    void sendSettingsToStripsInGroup(const PlistDict &settings, const QString &groupID) override;
    void showEffectsManager() override { Q_EMIT showEffectsManagerRequested(); }
    void populateLampsPopUp() override { Q_EMIT targetsChanged(); }
    void viewDidBeginDragging() override;
    void changePositionOfStripBasedOnPoint(LampControlStrip *strip, QPointF point) override;
    void viewDidFinishDragging() override;

    // Puts back any built-in effect that the stored effects lack (by its file's name).
    void addMissingBuiltInEffects();
    // Lays the strips out in display order (stripsPlaced()).
    void recalculateControlStripPositions();

Q_SIGNALS:
    // Shown while no lamp has answered.
    void throbberChanged(bool spinning);
    // "Show manual control" was chosen in the status-bar menu.
    void showManualControlRequested();
    // A strip's "Add / edit effects..." was chosen.
    void showEffectsManagerRequested();

    // The moments of a build, in their order. Each attempt until one completes begins
    // with preparingFirstSetUp(): what the application gets ready before its first
    // panel is made now.
    void preparingFirstSetUp();
    // The strips stand anew where they are shown (laid out in a build, or after a drag):
    // whatever was made of the strips on show is stale.
    void stripsPlaced();
    // What the strips stand for may have changed: a build completed with the lamps,
    // groups, locations and tags the engine knows, or a strip renamed its own.
    void targetsChanged();
    // A build completed: the strips are on show, ordered and laid out, and the stored
    // effects hold the built-in ones again. Emitted once per complete build.
    void setUpCompleted();
    // The engine's report reached the lamp strips.
    void lampStripsUpdated();

    // A build is about to list the strips in the status menu handed to useStatusMenu():
    // its owner empties it and puts back its head now.
    void statusMenuResetRequested();
    // The count the desktop's launcher shows, told on every update of the status icon
    // (zero hides it).
    void launcherBadgeUpdated(int count);
    // The panel entered a drill-down, described by `description`, or left it (none):
    // the navigation bar slides out to show the description, or back to the toggles.
    void navigationChanged(const std::optional<QString> &description);
    // The edit-group and edit-location pop-overs are to close.
    void closeEditPopoversRequested();

private:
    // Makes m_stripsByID anew from m_collection, after its order changed; indexStrip()
    // adds a strip appended to it.
    void indexStrips();
    void indexStrip(LampControlStrip *strip);
    struct NamingPopover {
        WeakDelegate<PopoverInterface> popover;
        QPointer<QWidget> window;
        QPointer<QLineEdit> field;
    };
    NamingPopover &namingPopover(StripType kind, bool editing);
    void showNamingPopover(StripType kind, bool editing);
    void closeNamingPopover(StripType kind, bool editing);
    void startMaking(StripType kind);
    void finishMaking(StripType kind, const QAbstractButton *sender);
    void makeMembership(StripType kind, const QList<LampControlStrip *> &strips);
    void startEditing(StripType kind, const MenuRecord &record);
    void finishEditing(StripType kind, const QAbstractButton *sender);
    void removeMembership(StripType kind, const MenuRecord &record);
    void closeAllNamingPopovers();
    // The label of the known record of that kind, or nothing when it is not known.
    std::optional<QString> knownLabel(StripType kind, const QString &recordID) const;
    // The item runs `step` once its menu has closed: a step rebuilds the panel, and a
    // build empties these menus.
    void addMenuItem(QMenu *menu, const MenuRecord &record, std::function<void(const MenuRecord &)> step);
    bool rebuildMustWait() const;
    void rebuildStatusMenu();
    void addStatusMenuEntry(LampControlStrip *strip);
    void buildLampStrips(const std::optional<PlistArray> &lamps);
    std::optional<PlistArray> recordsOfKind(StripType type) const;
    void fillMenusOfKind(StripType type, const std::optional<PlistArray> &records);
    void buildGroupKind(StripType type, int &counter);
    void buildAllLampsStrip();
    void buildZoneStrips(int &counter);
    void appendStrip(LampControlStrip *strip, int tag, bool withStatusEntry);
    void wireControls(LampControlStrip &strip, const PlistDict &record, StripType type);
    void wireDrillDown(QWidget *control, LampControlStrip &strip, const PlistDict &record, StripType type);
    // The strips on show by their key in the stored order.
    QHash<QString, LampControlStrip *> stripsByOrderKey() const;
    LampControlStrip *stripAtSortedPosition(const PlistArray &order, int position,
                                            const QHash<QString, LampControlStrip *> &byKey) const;
    void navigateFromButton(const QAbstractButton *sender, const QString &description, StripType type);
    // Switches a category and runs the toggles' action for it.
    void switchCategory(Category category, bool on);
    void showMultizone(LampControlStrip &strip, qsizetype zoneCount);
    void scheduleCoalescedRebuild();
    void pushUpdate(const QString &stripID, bool group, const PlistDict &update);
    // The engine's rolled-up settings of one group, location or tag.
    using RollUp = PlistDict (EngineRoom::*)(const QString &) const;
    void updateGroupStrips(const std::optional<PlistArray> &records, RollUp rollUp);
    static PlistDict updateRecordFrom(const PlistDict &source, bool withLabel);
    void discardStrip(LampControlStrip *strip);
    // Brings the panel to a changed setting of how it shows.
    void followSetting(const QString &key);
    bool stripsHaveColourWells() const;
    void emptyRecycler();

    EngineRoom &m_engineRoom;
    WeakDelegate<StripEngine> m_stripEngine;
    UserDefaults &m_defaults;
    QPointer<StripContainer> m_container;
    QPointer<LayoutManager> m_layoutManager;
    std::array<QPointer<QAbstractButton>, CategoryCount> m_navButtons;
    std::array<QPointer<RBButtonBackground>, CategoryCount> m_navButtonBackgrounds;
    std::array<bool, CategoryCount> m_categoryOn{};
    std::optional<NavigationFilter> m_geFilterFish;
    WeakDelegate<RenamePopover> m_reNamePopover;
    QPointer<QLineEdit> m_reNameEditingField;
    WeakDelegate<ColourPickerInterface> m_theColourPicker;
    WeakDelegate<PopoverInterface> m_newColourPickerPopover;
    WeakDelegate<AlertPresenter> m_alerts;
    QList<QPointer<QWidget>> m_namingPopovers;
    QPointer<QSystemTrayIcon> m_statusItem;
    std::unique_ptr<QMenu> m_ownStatusMenu;
    std::unique_ptr<QMenu> m_ownPresetSubMenu;
    QPointer<QMenu> m_statusMenu;
    QPointer<QMenu> m_statusPresetSubMenu;
    std::array<std::unique_ptr<QMenu>, 6> m_groupMenus;
    std::array<NamingPopover, 6> m_namingPopoverOutlets;
    // The record being edited, from the edit menu's item to the pop-over's close.
    std::optional<MenuRecord> m_editedRecord;
    StripType m_editedKind = StripType::None;

    QList<LampControlStrip *> m_collection;
    // The first strip of m_collection with each identifier, the lamps' and zones' [0]
    // apart from the groups' [1], so that a lamp's report finds its strip at once.
    std::array<QHash<QString, LampControlStrip *>, 2> m_stripsByID;
    // The strips kept for reuse by identifier and type, each list in the order the strips
    // came, so that every strip of a build finds its own at once.
    QHash<std::pair<QString, int>, QList<LampControlStrip *>> m_recycler;
    bool m_attemptedSetUp = false;
    bool m_setUp = false;
    int m_completedBuilds = 0;
    int m_lastSelectedPreset = -1;
    int m_lightsOn = 0;
    std::optional<PlistDict> m_savedPresetDict;
    QPointer<QTimer> m_soundTriggerTimer;

    // One timer each, restarted rather than stacked.
    QTimer m_retryTimer;
    QTimer m_setUpBuffer;
    bool m_setUpBufferPending = false;
    QTimer m_postponedRebuild;
    bool m_postponedRecycle = true;
    // Whether the strips on show were made with colour wells.
    bool m_colourWellsShown = true;
};
