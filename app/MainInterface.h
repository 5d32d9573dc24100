#pragma once

#include "engine/EngineRoom.h"

#include <QObject>

#include <memory>

class ApplicationShell;
class bridgeExplorer;
class Console;
class ControlPanelHost;
class ControlWindow;
class EngineRoomStripEngine;
class LauncherCount;
class LayoutManager;
class LightingEffectManager;
class ManualController;
class NavigationBar;
class QAction;
class RenamePopoverView;
class ScheduleManager;
class Throbber;
class UpdateWindowController;
class UserDefaults;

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
    UpdateWindowController &updateChecker() { return *m_updateChecker; }
    bridgeExplorer &explorer() { return *m_explorer; }

private:
    void buildMenus();
    void wireController();
    void wireShutdown();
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
    std::unique_ptr<ScheduleManager> m_scheduleManager;
    std::unique_ptr<LightingEffectManager> m_effectsManager;
    std::unique_ptr<UpdateWindowController> m_updateChecker;
    std::unique_ptr<bridgeExplorer> m_explorer;
    std::unique_ptr<LauncherCount> m_launcherCount;
    std::unique_ptr<ManualController> m_controller;
    std::array<QAction *, 4> m_layoutMenuItems{};
    bool m_started = false;
};
