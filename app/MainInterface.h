#pragma once

#include "colour/WindowAlerts.h"
#include "engine/EngineRoom.h"

#include <QObject>

#include <memory>

class ApplicationShell;
class bridgeExplorer;
class Console;
class ControlPanelHost;
class ControlWindow;
class EngineRoomStripEngine;
class FlicTrigger;
class GlobalHotKeys;
class HotKeyController;
class LauncherCount;
class LayoutManager;
class LightingEffectManager;
class ListeningMode;
class ManualController;
class PresetController;
class MicListener;
class PreferencesWindow;
class NavigationBar;
class PanelScheduleTargets;
class RBColourPicker;
class QAction;
class RenamePopoverView;
class ScheduleManager;
class SettingsSaveNotice;
class SettingsTransfer;
class SettingsWindowController;
class ScriptingAdaptor;
class ScriptingModel;
class Throbber;
class UpdateWindowController;
class UserDefaults;
class WakeNotifier;

// The objects the application is made of, each made once and wired together: the
// engine, the control window with its navigation bar and strip area, the layout
// manager, the main controller, the shell (pop-overs, status item, shutdown), the
// schedule and effects managers, the update checker and the lamp-data explorer. They live as long as this
// object.
//
// start() runs the wake and the launch in their order and ends with the first panel
// build; main() then only runs the event loop.
class MainInterface final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainInterface)

public:
    // `console`, when given, captures standard error from the wake on.
    MainInterface(UserDefaults &defaults, const EngineRoom::Options &engineOptions, Console *console = nullptr,
                  QObject *parent = nullptr);
    ~MainInterface() override;

    // The engine's options as the user defaults set them: "broadcastAddress", when
    // stored, moves the discovery broadcasts (to a simulator's hub, say).
    static EngineRoom::Options engineOptionsFrom(const UserDefaults &defaults);

    // Where alerts of the start, of the settings export and import and of settings that
    // could not be saved go (a message box over the window unless set); when the
    // settings file could not be read, the launch says so there once.
    void setAlertPresenter(WeakDelegate<AlertPresenter> alerts);

    void start();
    void awakeFromNib();
    void applicationDidFinishLaunching();
    // Centres the throbber in the strip area and runs the first panel build.
    void testWindowLoaded();

    EngineRoom &engine() { return m_engine; }
    ManualController &controller() { return *m_controller; }
    LayoutManager &layoutManager() { return *m_layoutManager; }
    ControlWindow &window() { return *m_window; }
    ControlPanelHost &controlPanelHost() { return *m_host; }
    NavigationBar &navigationBar() { return *m_navigationBar; }
    ApplicationShell &shell() { return *m_shell; }
    Throbber &throbber() { return *m_throbber; }
    ScheduleManager &scheduleManager() { return *m_scheduleManager; }
    RBColourPicker &colourPicker() { return *m_colourPicker; }
    LightingEffectManager &effectsManager() { return *m_effectsManager; }
    PresetController &presets() { return *m_presets; }
    ListeningMode &listeningMode() { return *m_listeningMode; }
    MicListener &micListener() { return *m_micListener; }
    SettingsWindowController &levelWindow() { return *m_levelWindow; }
    bridgeExplorer &explorer() { return *m_explorer; }
    // File > Export Settings… and Import Settings….
    SettingsTransfer &settingsTransfer() { return *m_settingsTransfer; }
    PreferencesWindow &preferences() { return *m_preferences; }
    HotKeyController &hotKeys() { return *m_hotKeys; }
    ScriptingModel &scripting() { return *m_scripting; }

private:
    void buildMenus();
    void wireController();
    void wireShutdown();
    void wirePresets();
    void wireListening();
    // What an import stores first and refreshes afterwards; the export options' tab of
    // the preferences window.
    void wireSettingsTransfer();
    // Positions reach the sunrise and sunset times' keeper; its hourly check starts with
    // the panel.
    void wireSunTimes();
    // The preferences window, the global hot keys in it and the Flic click.
    void wireHotKeys();
    void wireScripting();
    // At the end of the user's resizing: the window size of the current layout is
    // stored, and the panel is rebuilt once.
    void windowDidEndLiveResize();

    UserDefaults &m_defaults;
    Console *m_console;
    EngineRoom m_engine;
    std::unique_ptr<ControlWindow> m_window;
    NavigationBar *m_navigationBar;
    ControlPanelHost *m_host;
    Throbber *m_throbber;
    std::unique_ptr<EngineRoomStripEngine> m_stripEngine;
    std::unique_ptr<LayoutManager> m_layoutManager;
    std::unique_ptr<ApplicationShell> m_shell;
    std::unique_ptr<RenamePopoverView> m_renamePopover;
    // The alerts of the start, the settings transfer and failed saves; the engine, the
    // panel and the presets alert in its message boxes over the control window.
    WindowAlerts m_alerts;
    // The one colour picker; its view lives in the colour-picker pop-over.
    std::unique_ptr<RBColourPicker> m_colourPicker;
    std::unique_ptr<ScheduleManager> m_scheduleManager;
    std::unique_ptr<LightingEffectManager> m_effectsManager;
    std::unique_ptr<UpdateWindowController> m_updateChecker;
    std::unique_ptr<bridgeExplorer> m_explorer;
    std::unique_ptr<LauncherCount> m_launcherCount;
    std::unique_ptr<ManualController> m_controller;
    std::unique_ptr<PanelScheduleTargets> m_scheduleTargets;
    std::unique_ptr<WakeNotifier> m_wakeNotifier;
    std::unique_ptr<PresetController> m_presets;
    std::unique_ptr<MicListener> m_micListener;
    std::unique_ptr<SettingsWindowController> m_levelWindow;
    std::unique_ptr<ListeningMode> m_listeningMode;
    std::unique_ptr<SettingsTransfer> m_settingsTransfer;
    // A change of the settings that could not be saved is told in an alert.
    std::unique_ptr<SettingsSaveNotice> m_saveNotice;
    std::unique_ptr<PreferencesWindow> m_preferences;
    std::unique_ptr<GlobalHotKeys> m_globalHotKeys;
    std::unique_ptr<HotKeyController> m_hotKeys;
    std::unique_ptr<FlicTrigger> m_flic;
    std::unique_ptr<ScriptingModel> m_scripting;
    std::unique_ptr<ScriptingAdaptor> m_scriptingAdaptor;
    std::array<QAction *, 4> m_layoutMenuItems{};
    bool m_started = false;
};
