#pragma once

#include "app/PopoverSet.h"
#include "app/ProcessMode.h"
#include "app/ShutdownSequence.h"
#include "update/WebPages.h"

#include <QObject>

#include <functional>
#include <memory>

class LocationServices;
class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class StatusItem;
class TerminationSignals;
class UserDefaults;

// The application's life cycle around the control window: the pop-overs and the
// status item made at start, Dock or menu-bar-only mode, location services, the
// maker's web pages, and the orderly shutdown, reached from the Quit menu item, from
// SIGTERM or SIGINT and from any other end of the event loop.
//
// The steps of the shutdown are hooks (see ShutdownSequence) that the owners of the
// engine, the layouts, the schedules, the hot keys and the strip order fill in.
class ApplicationShell final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ApplicationShell)

public:
    // Ends the event loop once the shutdown has run; QCoreApplication::exit(0) unless
    // a test gives its own.
    using Terminate = std::function<void()>;

    ApplicationShell(QWidget *controlWindow, UserDefaults &defaults, QObject *parent = nullptr);
    ~ApplicationShell() override;

    StatusItem *statusItem() const { return m_statusItem; }
    PopoverSet &popovers() { return *m_popovers; }
    LocationServices *locationServices() const { return m_location; }
    ShutdownSequence &shutdown() { return m_shutdown; }
    WebPages &webPages() { return *m_webPages; }
    void setTerminate(Terminate terminate);

    QAction *quitAction() const { return m_quitAction; }
    // "Preferences…" (Ctrl+,); whoever owns the preferences window answers it.
    QAction *preferencesAction() const { return m_preferencesAction; }
    // The application's menu (Preferences…, Quit) goes first in the control window's menu
    // bar, the Help menu (the maker's web pages) last. The application's menu is answered
    // so that others can add to it (null without a menu bar).
    QMenu *addApplicationMenuTo(QMenuBar *menuBar);
    void addHelpMenuTo(QMenuBar *menuBar);

    // The launch steps of the shell: the mode from "hideDockIcon", location services
    // when a schedule needs them, and the status item. Runs once, before the control
    // window is first shown.
    void finishLaunching();

    // Watches SIGTERM and SIGINT; each runs quit(). False when they cannot be watched.
    bool watchTerminationSignals();

    // Brings the control window back, to the front and active.
    void showManualControl();
    // What clicking the application's icon does: shows the control window and answers
    // false, so that nothing more happens.
    bool handleReopen();

    // Runs the shutdown steps, then ends the event loop at once; never asks the user.
    void quit();

private:
    QWidget *m_controlWindow;
    UserDefaults &m_defaults;
    std::unique_ptr<PopoverSet> m_popovers;
    std::unique_ptr<WebPages> m_webPages;
    StatusItem *m_statusItem;
    LocationServices *m_location;
    TerminationSignals *m_signals = nullptr;
    ShutdownSequence m_shutdown;
    Terminate m_terminate;
    QAction *m_quitAction;
    QAction *m_preferencesAction;
    QAction *m_helpAction;
    QAction *m_homeAction;
};
