/*
 * Creates the application's parts, joins them through signals and hooks, and then launches them in
 * a fixed order. The constructor makes the objects and wires them, while start() does what needs a
 * complete set: it registers defaults, attaches the engine's delegate, shows the window and builds
 * the first panel. Much of the wiring relies on this split, since listeners must be connected
 * before the launch emits their signals. The destructor takes down the parts that refer to others
 * first.
 */
#include "app/MainInterface.h"

#include "app/ApplicationShell.h"
#include "app/ControlWindow.h"
#include "app/GroupEditingWiring.h"
#include "app/LocationServices.h"
#include "app/NavigationBar.h"
#include "app/RenamePopoverView.h"
#include "app/StatusItem.h"
#include "app/Throbber.h"
#include "app/Vibrancy.h"
#include "colour/ColourPickerView.h"
#include "colour/RBColourPicker.h"
#include "console/Console.h"
#include "effects/LightingEffectManager.h"
#include "explorer/bridgeExplorer.h"
#include "foundation/UserDefaults.h"
#include "hotkeys/HotKeyController.h"
#include "listening/ListeningMode.h"
#include "listening/SettingsWindowController.h"
#include "panel/ControlPanelHost.h"
#include "panel/ControlStripView.h"
#include "panel/EngineRoomStripEngine.h"
#include "panel/LayoutManager.h"
#include "panel/ManualController.h"
#include "panel/StripTemplates.h"
#include "platform/FlicTrigger.h"
#include "platform/GlobalHotKeys.h"
#include "platform/LauncherCount.h"
#include "platform/MicListener.h"
#include "presets/PresetController.h"
#include "presets/PresetMenus.h"
#include "presets/PresetRecord.h"
#include "schedules/LocationBox.h"
#include "schedules/PanelScheduleTargets.h"
#include "schedules/ScheduleManager.h"
#include "schedules/WakeNotifier.h"
#include "scripting/ScriptingAdaptor.h"
#include "scripting/ScriptingModel.h"
#include "settings/PreferencesWindow.h"
#include "settings/RegisteredDefaults.h"
#include "settings/SettingsRecoveryNotice.h"
#include "settings/SettingsSaveNotice.h"
#include "settings/SettingsTransfer.h"
#include "update/UpdateWindowController.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QDBusConnection>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

EngineRoom::Options MainInterface::engineOptionsFrom(const UserDefaults &defaults)
{
    return EngineRoom::optionsFromDefaults(defaults);
}

// Many initialisers use members made before them: the strip engine takes the engine, the update
// checker takes the shell's web pages, and the listening mode takes the navigation bar's button
// and the microphone listener. Members are initialised in the order of their declaration, so
// moving one in the class can hand out a member that does not exist yet.
MainInterface::MainInterface(UserDefaults &defaults, const EngineRoom::Options &engineOptions, Console *console,
                             QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_console(console)
    , m_engine(defaults, engineOptions)
    , m_window(std::make_unique<ControlWindow>())
    , m_navigationBar(new NavigationBar)
    , m_host(new ControlPanelHost)
    , m_throbber(new Throbber(m_host->scrollView()))
    , m_stripEngine(std::make_unique<EngineRoomStripEngine>(&m_engine))
    , m_layoutManager(std::make_unique<LayoutManager>(defaults, m_host))
    , m_shell(std::make_unique<ApplicationShell>(m_window.get(), defaults))
    , m_renamePopover(std::make_unique<RenamePopoverView>(m_shell->popovers().reNamePopover()))
    , m_alerts(m_window.get())
    , m_colourPicker(std::make_unique<RBColourPicker>())
    , m_scheduleManager(std::make_unique<ScheduleManager>(defaults))
    , m_effectsManager(std::make_unique<LightingEffectManager>(defaults))
    , m_updateChecker(std::make_unique<UpdateWindowController>(defaults, m_shell->webPages()))
    , m_explorer(std::make_unique<bridgeExplorer>(&m_engine))
    , m_launcherCount(std::make_unique<LauncherCount>(u"glowmere.desktop"_s))
    , m_controller(std::make_unique<ManualController>(m_engine, m_stripEngine.get(), defaults))
    , m_scheduleTargets(std::make_unique<PanelScheduleTargets>(m_engine, *m_controller))
    , m_micListener(std::make_unique<MicListener>())
    , m_levelWindow(std::make_unique<SettingsWindowController>())
    , m_listeningMode(std::make_unique<ListeningMode>(m_navigationBar->listenButton(), m_micListener.get()))
    , m_settingsTransfer(std::make_unique<SettingsTransfer>(defaults, m_alerts.messageBoxes(), m_window.get()))
    , m_saveNotice(std::make_unique<SettingsSaveNotice>(defaults, m_alerts.messageBoxes()))
{
    m_scheduleManager->setTargets(m_scheduleTargets.get());
    // The editor's target pop-up lists the panel's lamps, groups, locations and tags, and
    // the stored presets.
    ScheduleEditor &scheduleEditor = m_scheduleManager->editor();
    connect(m_controller.get(), &ManualController::targetsChanged, &scheduleEditor,
            &ScheduleEditor::populateLampsPopUp);
    // Any stored value can raise this signal, so the key is compared first and the pop-up is
    // refilled just for a change of the presets.
    connect(&defaults, &UserDefaults::valueChanged, &scheduleEditor, [&scheduleEditor](const QString &key) {
        if (key == PresetRecord::presetsKey)
            scheduleEditor.populateLampsPopUp();
    });
    m_scheduleManager->chartDataSource().setLampDirectory(m_scheduleTargets.get());
    auto *central = new QWidget;
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_navigationBar);
    // The stretch of 1 gives the panel the spare height, while the navigation bar has none.
    column->addWidget(m_host, 1);
    m_window->setCentralWidget(central);

    m_layoutManager->setStripViewFactory([](const QString &name) { return stripTemplateNamed(name); });
    m_layoutManager->setSegmentedControl(m_navigationBar->layoutControl());
    // The order of these calls matters. wirePresets() makes the preset controller that
    // wireHotKeys() and wireScripting() use, and wireHotKeys() makes the preferences window to
    // which wireSettingsTransfer() adds a page. The listeners for the first panel build are also
    // connected in the order in which they have to run.
    buildMenus();
    wireController();
    wirePresets();
    wireHotKeys();
    wireScripting();
    wireShutdown();
    wireListening();
    wireSettingsTransfer();
    wireSunTimes();
    connect(m_window.get(), &ControlWindow::liveResizeEnded, this, &MainInterface::windowDidEndLiveResize);
}

MainInterface::~MainInterface()
{
    // The adaptor refers to the scripting model, and the model to the preset controller, so they
    // go in that order. The pointers become null here while signal connections still stand, which
    // is why some of the handlers below test them.
    m_scriptingAdaptor.reset();
    m_scripting.reset();
    m_presets.reset();
    // The engine reports to the controller until here; the threads stop with the engine.
    m_engine.setDelegate(nullptr);
    m_engine.setAlertPresenter(nullptr);
    // The delegate and the presenter are detached before this, so stopping the heartbeat cannot
    // report to either.
    m_engine.stopHeartbeat();
}

void MainInterface::setAlertPresenter(WeakDelegate<AlertPresenter> alerts)
{
    m_alerts.setPresenter(alerts);
    // With no presenter to be had, the transfer and the save notice keep the one they were given
    // before.
    if (AlertPresenter *presenter = m_alerts.get()) {
        m_settingsTransfer->setAlerts(*presenter);
        m_saveNotice->setAlerts(*presenter);
    }
}

// Menus appear on the bar in the order they are added: the application's, whatever the settings
// transfer adds, View, Lamps, Listen, Window and Help. It runs before the other wiring steps, so
// it may use just what the constructor's initialisers have made.
void MainInterface::buildMenus()
{
    QMenuBar *menuBar = m_window->menuBar();
    if (QMenu *application = m_shell->addApplicationMenuTo(menuBar)) {
        QAction *quit = m_shell->quitAction();
        // Each insertion goes directly before Quit, so the calls read in menu order. Preferences,
        // separator, Quit becomes Preferences, separator, check for updates, automatic updates,
        // separator, Quit.
        application->insertAction(quit, m_updateChecker->checkForUpdatesMenuItem());
        application->insertAction(quit, m_updateChecker->turnOnAutoUpdatesMenuItem());
        application->insertSeparator(quit);
    }
    m_settingsTransfer->addFileMenuTo(menuBar);
    menuBar->setCornerWidget(m_updateChecker->newVersionButton());
    m_updateChecker->setMainWindow(m_window.get());
    // An update that ends the application goes through the shell's quit(), so the shutdown steps
    // run as they do for the menu item.
    m_updateChecker->setTerminate([this] { m_shell->quit(); });

    QMenu *view = menuBar->addMenu(u"View"_s);
    // Indexed by layout value, listed in the layout control's order.
    for (const LayoutTheme theme : layoutThemesInOrder)
        m_layoutMenuItems.at(static_cast<std::size_t>(theme)) = view->addAction(layoutThemeTitle(theme));
    // Looks an item up by its layout value, so the fixed argument order of the next call does not
    // depend on the order in which the menu lists the layouts.
    const auto itemOf = [this](LayoutTheme theme) { return m_layoutMenuItems.at(static_cast<std::size_t>(theme)); };
    m_layoutManager->setLayoutMenuItems(itemOf(LayoutTheme::Classic), itemOf(LayoutTheme::Horizontal),
                                        itemOf(LayoutTheme::Thin), itemOf(LayoutTheme::Box));
    // triggered() carries a checked flag and not the action, so each connection captures its own
    // item for the controller to tell the layouts apart.
    for (QAction *item : m_layoutMenuItems)
        connect(item, &QAction::triggered, this, [this, item] { m_controller->switchTheme(item); });

    wireGroupEditing(*m_controller, m_shell->popovers(), menuBar);

    QMenu *listen = menuBar->addMenu(u"Listen"_s);
    listen->addAction(u"Start Listening"_s, m_listeningMode.get(), &ListeningMode::StartListenMenuItem);
    listen->addAction(u"Stop Listening"_s, m_listeningMode.get(), &ListeningMode::StopListenMenuItem);

    QMenu *window = menuBar->addMenu(u"Window"_s);
    window->addAction(u"Manual Control"_s, m_shell.get(), &ApplicationShell::showManualControl);
    window->addAction(u"Effects"_s, m_effectsManager.get(), &LightingEffectManager::showEffects);
    window->addAction(u"Schedules"_s, &m_scheduleManager->window(), &ScheduleWindow::showScheduleWindow);
    window->addAction(u"Levels"_s, m_levelWindow.get(), &QWidget::show);
    // The console is optional and is not owned here; without one the menu has no entry for it.
    if (m_console)
        window->addAction(u"Console"_s, m_console, &Console::show);
    window->addAction(u"Lamp Data Explorer"_s, m_explorer.get(), &bridgeExplorer::loadData);
    m_shell->addHelpMenuTo(menuBar);
}

void MainInterface::wireController()
{
    ManualController &controller = *m_controller;
    controller.setStripContainer(m_host->stripContainer());
    // The engine's, the panel's and the strips' alerts, over the control window.
    m_engine.setAlertPresenter(&m_alerts.messageBoxes());
    controller.setAlerts(&m_alerts.messageBoxes());
    controller.setLayoutManager(m_layoutManager.get());
    // The cast relies on the categories being numbered from 0 to CategoryCount - 1 without gaps.
    // Each button is both registered with the controller and captured in its click handler, so
    // handleControl() is given the button that was pressed.
    for (int i = 0; i < ManualController::CategoryCount; ++i) {
        const auto category = static_cast<ManualController::Category>(i);
        QToolButton *toggle = m_navigationBar->toggle(category);
        controller.setNavigationButton(category, toggle, m_navigationBar->toggleBackground(category));
        connect(toggle, &QAbstractButton::clicked, &controller, [&controller, toggle] { controller.handleControl(toggle); });
    }
    NavigationBar *bar = m_navigationBar;
    connect(&controller, &ManualController::navigationChanged, bar, &NavigationBar::slide);
    connect(bar->backButton(), &QAbstractButton::clicked, &controller, &ManualController::unNavigate);
    QButtonGroup *layouts = m_navigationBar->layoutControl();
    // The clicked id is dropped, and the controller is handed the button group itself.
    connect(layouts, &QButtonGroup::idClicked, &controller,
            [&controller, layouts] { controller.switchThemeToolBarControl(layouts); });

    PopoverSet &popovers = m_shell->popovers();
    // The rename pop-over's view is made in the constructor, so here it is handed over together
    // with its editing field. The pop-over itself joins the list of those that hold back a
    // rebuild.
    controller.setReNamePopover(m_renamePopover.get(), m_renamePopover->editingField());
    controller.addNamingPopover(popovers.reNamePopover());
    // While one of these is shown, a rebuild waits: the strips keep what is being named,
    // edited or ticked.
    for (AppPopover *popover : {popovers.makeGroupPopover(), popovers.makeLocationPopover(),
                                popovers.editGroupPopover(), popovers.editLocationPopover(),
                                popovers.makeTagPopover(), popovers.editTagPopover(),
                                popovers.presetInclusionPopover()})
        controller.addNamingPopover(popover);
    connect(&controller, &ManualController::closeEditPopoversRequested, this, [&popovers] {
        for (AppPopover *popover : {popovers.editGroupPopover(), popovers.editLocationPopover()}) {
            // performClose() lets the pop-over's should-close hook refuse, so a request to close
            // does not guarantee that it is gone afterwards.
            if (popover)
                popover->performClose();
        }
    });
    // The picker's view is the content of the colour-picker pop-over, which takes its size.
    popovers.setContentView(u"newColourPickerPopover"_s, m_colourPicker->view());
    // This one picker and its pop-over are shared: awakeFromNib() gives the same pair to the
    // schedule editor and the effects manager.
    controller.setColourPicker(m_colourPicker.get(), popovers.newColourPickerPopover());

    StatusItem *status = m_shell->statusItem();
    // The controller works on the status item's own menus, so what it puts there shows in the tray
    // without copying.
    controller.useStatusMenu(status->menu(), status->presetsMenu());
    connect(&controller, &ManualController::statusMenuResetRequested, status, &StatusItem::resetMenu);
    connect(&controller, &ManualController::showManualControlRequested, m_shell.get(),
            &ApplicationShell::showManualControl);
    connect(&controller, &ManualController::showEffectsManagerRequested, m_effectsManager.get(),
            &LightingEffectManager::showEffects);
    connect(&controller, &ManualController::launcherBadgeUpdated, this,
            [this](int count) { m_launcherCount->show(count); });
    connect(&controller, &ManualController::throbberChanged, m_throbber, &Throbber::setSpinning);
}

void MainInterface::wirePresets()
{
    // Made here and not among the initialisers, so code that runs before this call finds the
    // pointer null.
    m_presets = std::make_unique<PresetController>(*m_controller, m_engine, m_defaults, m_alerts.messageBoxes(),
                                                   m_window.get());
    m_presets->setLayoutManager(m_layoutManager.get());
    m_presets->setInclusionPopover(m_shell->popovers().presetInclusionPopover());
    // Before the first panel is made, the preset menus are filled (and then the hot keys
    // registered, below).
    connect(m_controller.get(), &ManualController::preparingFirstSetUp, &m_presets->menus(),
            &PresetMenus::populatePresetPullDown);
    // A schedule that recalls a preset runs it as its menu item would.
    m_scheduleTargets->setPresetRecall([this](int position) { m_presets->implementPreset(position); });
    auto *save = new QToolButton;
    save->setText(u"Save preset"_s);
    save->setToolTip(u"Save the lamps' settings as a preset"_s);
    save->setAutoRaise(true);
    connect(save, &QToolButton::clicked, m_presets.get(), &PresetController::savePresetStep1);
    m_navigationBar->addAccessory(save);
    m_navigationBar->addAccessory(m_presets->menus().makePullDownButton(nullptr));
}

void MainInterface::wireHotKeys()
{
    m_preferences = std::make_unique<PreferencesWindow>(m_defaults);
    // The position entered by hand, where location services give none, and the day's times.
    m_preferences->addTab(new LocationBox(m_scheduleManager->sunTimes(), m_defaults), u"Location"_s);
    connect(m_shell->preferencesAction(), &QAction::triggered, m_preferences.get(), &PreferencesWindow::showWindow);
    PresetMenus &menus = m_presets->menus();
    menus.setHotKeyPopUps(m_preferences->hotKeyPopUps());
    menus.setModifierPopUp(m_preferences->modifierPopUp());
    // One control of the preferences window serves both roles, as the settings' preset list and as
    // the choice of the sound-trigger preset.
    menus.setSettingsPresetPullDown(m_preferences->presetPopUp());
    menus.setSoundTriggerPresetPopUp(m_preferences->presetPopUp());
    menus.setShowHotkeys([this] { m_preferences->showHotkeys(); });

    m_globalHotKeys = GlobalHotKeys::forThisDesktop();
    // The preferences describe the same hot-key object that the controller below registers with,
    // so what they show matches what is in use.
    m_preferences->showAvailabilityOf(*m_globalHotKeys);
    m_hotKeys = std::make_unique<HotKeyController>(m_defaults, *m_globalHotKeys);
    m_hotKeys->setPopUps(m_preferences->hotKeyPopUps(), m_preferences->modifierPopUp());
    m_hotKeys->setPresetSubMenu(m_controller->statusPresetSubMenu());
    // The preset controller reaches the hot keys through these two functions alone. They look the
    // controller up when called, and so follow the member and not a copied pointer.
    m_presets->setHotKeyHooks([this] { return m_hotKeys->hotKeyPreferences(); },
                              [this](const QString &oldName, const QString &newName) {
                                  return m_hotKeys->updateHotkeysFor(oldName, newName);
                              });
    m_flic = std::make_unique<FlicTrigger>(QDBusConnection::sessionBus());
    connect(m_flic.get(), &FlicTrigger::singleClick, m_hotKeys.get(), &HotKeyController::flickSingleClic);
    // Qt calls directly connected slots in the order of their connection. wirePresets() connected
    // the filling of the preset menus to this signal earlier, so the menus are complete before the
    // keys are registered.
    connect(m_controller.get(), &ManualController::preparingFirstSetUp, m_hotKeys.get(),
            &HotKeyController::registerHotKeys);
    // A key chosen for a preset takes effect by registering the hot keys again, without a restart.
    connect(m_presets.get(), &PresetController::hotKeyChosen, m_hotKeys.get(), &HotKeyController::registerHotKeys);
    // Every complete build looks for the Flic button anew.
    connect(m_controller.get(), &ManualController::setUpCompleted, m_flic.get(), &FlicTrigger::observe);
}

void MainInterface::wireScripting()
{
    m_scripting = std::make_unique<ScriptingModel>(*m_controller, *m_presets, m_defaults);
    ScriptingModel &scripting = *m_scripting;
    m_scriptingAdaptor = std::make_unique<ScriptingAdaptor>(scripting);
    // What scripts are told of the strips is made anew from the strips on show; the
    // groups at once, from where the strips now stand.
    connect(m_controller.get(), &ManualController::lampStripsUpdated, this, [this] {
        // The model is released early in the destructor, while the controller can still emit this
        // signal.
        if (m_scripting)
            m_scripting->dropCaches();
    });
    connect(m_controller.get(), &ManualController::stripsPlaced, this, [this] {
        if (!m_scripting)
            return;
        m_scripting->dropCaches();
        // The groups are asked for just for the effect of computing them now, after the caches
        // were dropped, so the answer is thrown away.
        static_cast<void>(m_scripting->getGroups());
    });
}

void MainInterface::wireShutdown()
{
    // The steps are assigned by name, so their order here says nothing about the order in which
    // they run. Each one looks its member up when it runs; a hook left empty here would leave that
    // part of the state unsaved or still active.
    ShutdownSequence::Steps &steps = m_shell->shutdown().steps();
    steps.saveHotKeyPreferences = [this] { m_hotKeys->saveHotKeyPreferences(); };
    steps.unregisterHotKeys = [this] { m_hotKeys->unregisterHotKeys(); };
    steps.closeUpEngine = [this] { m_engine.closeUp(); };
    steps.saveWindowState = [this] { m_layoutManager->saveWindowState(); };
    steps.saveSchedules = [this] { m_scheduleManager->list().saveActions(); };
    steps.saveStripOrder = [this] { m_controller->saveStripOrder(); };
    // This replaces the default answer of false. It has to be in place before start(), because
    // finishLaunching() asks it once.
    m_shell->locationServices()->setRequiresLocation(
        [this] { return m_scheduleManager->sunTimes().requiresLocationManager(); });
}

void MainInterface::wireListening()
{
    // The two objects form a loop: measured sound goes from the microphone to the level window,
    // and the sensitivity chosen there goes back as the trigger level.
    connect(m_micListener.get(), &MicListener::ambientSoundIs, m_levelWindow.get(),
            &SettingsWindowController::ambientSoundIs);
    connect(m_levelWindow.get(), &SettingsWindowController::soundSensitivityChanged, m_micListener.get(),
            &MicListener::setTriggerLevel);
    // The signal reports later changes, so the slider's starting value has to be passed on by
    // hand.
    m_micListener->setTriggerLevel(m_levelWindow->slSoundSensitivity()->value());
    // A sound at the mark recalls the sound-trigger preset, the one the preferences show.
    connect(m_micListener.get(), &MicListener::soundTriggered, this, [this] {
        // The position is read at each sound, so a new choice in the preferences counts at once. A
        // negative position means that no preset is to be recalled.
        const int position = PresetRecord::soundTriggerPosition(m_defaults);
        if (m_presets && position >= 0)
            m_presets->implementPreset(position);
    });
}

void MainInterface::wireSettingsTransfer()
{
    // The transfer knows nothing of schedules, presets or hot keys; these hooks let it have the
    // schedules written out, and have each part take up the stored values again. They use members
    // made by wirePresets() and wireHotKeys(), which must have run.
    SettingsTransfer::Hooks hooks;
    hooks.saveSchedules = [this] { m_scheduleManager->list().saveActions(); };
    hooks.populatePresetPullDown = [this] { m_presets->menus().populatePresetPullDown(); };
    hooks.reloadSchedules = [this] { m_scheduleManager->list().reloadActions(); };
    hooks.registerHotKeys = [this] { m_hotKeys->registerHotKeys(); };
    m_settingsTransfer->setHooks(std::move(hooks));
    m_preferences->addTab(m_settingsTransfer->makePreferencesPage(m_preferences->bindings()), u"Export"_s);
}

void MainInterface::wireSunTimes()
{
    LocationServices *location = m_shell->locationServices();
    SunTimesKeeper &sunTimes = m_scheduleManager->sunTimes();
    // Connected in the constructor because finishLaunching() may already start the source, and the
    // signal is not repeated for a listener that comes late. The source is fetched when the signal
    // arrives, as it is null until then.
    connect(location, &LocationServices::sourceStarted, &sunTimes,
            [&sunTimes, location] { sunTimes.watchPositionSource(location->source()); });
    // A schedule linked to the sun in the editor needs the position.
    m_scheduleManager->editor().setLocationManagerStarter([location] { location->turnOnLocationManagerIfNecessary(); });
    // The hourly check of the day's times starts with the first complete panel build.
    connect(m_controller.get(), &ManualController::setUpCompleted, &sunTimes, &SunTimesKeeper::adjustTimes);
}

void MainInterface::start()
{
    if (m_started)
        return;
    // Set before the steps below, so a second call, even one made from within the launch, does
    // nothing.
    m_started = true;
    // Watching begins before the rest of the launch, so a termination signal during it can lead to
    // quit(). A failure to watch is ignored, and the application starts all the same.
    m_shell->watchTerminationSignals();
    awakeFromNib();
    applicationDidFinishLaunching();
}

void MainInterface::awakeFromNib()
{
    // The stored verbosity is capped before the console starts, so the console does not begin with
    // a value above the cap.
    RegisteredDefaults::capStoredVerbosity(m_defaults);
    if (m_console)
        m_console->start();
    // Comes before the parts below are woken, so that they find the registered defaults when they
    // read a setting that was never stored.
    RegisteredDefaults::registerApplicationDefaults(m_defaults);
    m_updateChecker->awakeFromNib();
    PopoverSet &popovers = m_shell->popovers();
    ScheduleEditor &scheduleEditor = m_scheduleManager->editor();
    scheduleEditor.setColourwellPopover(popovers.newColourPickerPopover());
    scheduleEditor.setColourPicker(m_colourPicker.get());
    // The notifier is built on the system bus and the manager's clock, and the scheduler is
    // watching it before the schedule manager itself is woken.
    m_wakeNotifier = std::make_unique<WakeNotifier>(QDBusConnection::systemBus(), m_scheduleManager->clock());
    m_scheduleManager->scheduler().watchWake(*m_wakeNotifier);
    m_scheduleManager->awakeFromNib();
    m_effectsManager->setColourPicker(m_colourPicker.get());
    m_effectsManager->setPopover(popovers.newColourPickerPopover());
}

void MainInterface::applicationDidFinishLaunching()
{
    insertVibrancyView(m_navigationBar);
    // The dock or menu-bar mode and the rule for quitting on the last closed window are settled
    // here, ahead of the first show() below.
    m_shell->finishLaunching();
    m_controller->setStatusItem(m_shell->statusItem()->trayIcon());
    // Attached before the heartbeat starts, so that what the engine finds first already has a
    // receiver.
    m_engine.setDelegate(m_controller.get());
    for (const auto category : {ManualController::All, ManualController::Lamps, ManualController::Locations,
                                ManualController::Tags, ManualController::Groups}) {
        // Setting a category on that is on already looks idle, but it runs the setter's other work
        // once at launch. The background is repainted in either case.
        if (m_controller->isCategoryOn(category))
            m_controller->setCategoryOn(category, true);
        m_navigationBar->toggleBackground(category)->update();
    }
    m_engine.startHeartbeat();
    // Scripts reach the application on the session bus only.
    m_scriptingAdaptor->offerOn(QDBusConnection::sessionBus());
    m_window->show();
    // Follows show(), because the throbber is centred on a view that has its real size once the
    // window is laid out.
    testWindowLoaded();
    // Once the window is up and the launch has returned to the event loop.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Fetched when the queued call runs, so a presenter set in the meantime is the one
            // used; with none, nothing is said.
            if (AlertPresenter *alerts = m_alerts.get())
                tellOfUnreadSettings(m_defaults, *alerts);
        },
        Qt::QueuedConnection);
}

void MainInterface::testWindowLoaded()
{
    m_throbber->centre();
    // The first build sets off the signals wired in the constructor: the menus and hot keys before
    // it, then the search for the button and the day's times once it is complete.
    m_controller->setUp();
}

void MainInterface::windowDidEndLiveResize()
{
    // Queued, so the rebuild runs from the event loop and not inside the window's signal. The
    // user's size is saved before the panel is rebuilt, since a layout pass may size the window
    // itself. Such a resize is not spontaneous, so it does not bring this method round again.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_layoutManager->saveWindowState();
            m_controller->refreshSetUpUsingRecycling(true);
        },
        Qt::QueuedConnection);
}
