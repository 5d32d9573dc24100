/*
 * Builds the application's standing parts around a control window it does not own, and brings
 * every way of quitting to one shutdown sequence. The Quit action and the termination signals go
 * through quit(), which runs the sequence and then the terminate hook; aboutToQuit runs the
 * sequence directly. The hooks must be filled in before finishLaunching(), which asks whether
 * location is required.
 */
#include "app/ApplicationShell.h"

#include "app/LocationServices.h"
#include "app/StatusItem.h"
#include "foundation/UserDefaults.h"
#include "platform/TerminationSignals.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <utility>

using namespace Qt::StringLiterals;

// The action texts take the application name at this moment, so it has to be set before the shell
// is made. The status item, the location services and the actions are children of the shell and go
// with it.
ApplicationShell::ApplicationShell(QWidget *controlWindow, UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_controlWindow(controlWindow)
    , m_defaults(defaults)
    , m_popovers(std::make_unique<PopoverSet>(controlWindow))
    , m_webPages(std::make_unique<WebPages>(defaults))
    , m_statusItem(new StatusItem(this))
    , m_location(new LocationServices(this))
    , m_terminate([] { QCoreApplication::exit(0); })
    , m_quitAction(new QAction(u"Quit %1"_s.arg(QCoreApplication::applicationName()), this))
    , m_preferencesAction(new QAction(u"Preferences…"_s, this))
    , m_helpAction(new QAction(u"%1 Help"_s.arg(QCoreApplication::applicationName()), this))
    , m_homeAction(new QAction(u"%1 Home Page"_s.arg(QCoreApplication::applicationName()), this))
{
    m_quitAction->setShortcut(QKeySequence::Quit);
    m_quitAction->setMenuRole(QAction::QuitRole);
    m_preferencesAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    m_preferencesAction->setMenuRole(QAction::PreferencesRole);
    connect(m_quitAction, &QAction::triggered, this, &ApplicationShell::quit);
    connect(m_helpAction, &QAction::triggered, this, [this] { m_webPages->visitHelp(); });
    connect(m_homeAction, &QAction::triggered, this, [this] { m_webPages->visitHome(); });
    connect(m_statusItem, &StatusItem::showManualControlRequested, this, &ApplicationShell::handleReopen);
    // However the event loop ends, everything is stored first.
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, [this] { m_shutdown.run(); });
}

ApplicationShell::~ApplicationShell() = default;

void ApplicationShell::setTerminate(Terminate terminate)
{
    m_terminate = std::move(terminate);
}

QMenu *ApplicationShell::addApplicationMenuTo(QMenuBar *menuBar)
{
    if (!menuBar)
        return nullptr;
    QMenu *menu = menuBar->addMenu(QCoreApplication::applicationName());
    menu->addAction(m_preferencesAction);
    menu->addSeparator();
    menu->addAction(m_quitAction);
    return menu;
}

void ApplicationShell::addHelpMenuTo(QMenuBar *menuBar)
{
    if (!menuBar)
        return;
    QMenu *helpMenu = menuBar->addMenu(u"Help"_s);
    helpMenu->addAction(m_helpAction);
    helpMenu->addAction(m_homeAction);
}

void ApplicationShell::finishLaunching()
{
    applyProcessMode(processModeFromDefaults(m_defaults), m_controlWindow, StatusItem::isTrayAvailable());
    m_location->startIfRequired();
    const bool trayShown = m_statusItem->show();
    // With the tray carrying the application, closing the control window keeps it
    // running; without a tray the window is the only way in, and closing it quits.
    QGuiApplication::setQuitOnLastWindowClosed(!trayShown);
}

bool ApplicationShell::watchTerminationSignals()
{
    // The watcher is made and connected once, so a repeated call cannot make one signal run quit()
    // twice; start() itself is called each time.
    if (!m_signals) {
        m_signals = new TerminationSignals(this);
        connect(m_signals, &TerminationSignals::terminationRequested, this, &ApplicationShell::quit);
    }
    return m_signals->start();
}

void ApplicationShell::showManualControl()
{
    if (!m_controlWindow)
        return;
    // showNormal() also restores a minimised window, which raise() alone would leave minimised.
    m_controlWindow->showNormal();
    m_controlWindow->raise();
    m_controlWindow->activateWindow();
}

bool ApplicationShell::handleReopen()
{
    showManualControl();
    return false;
}

void ApplicationShell::quit()
{
    // When the sequence answers false, the terminate hook is not called. With the default hook,
    // exit(0) leads to aboutToQuit, so run() is entered again on the ordinary way out, and its
    // answer is ignored there.
    if (!m_shutdown.run())
        return;
    // Calling an empty std::function throws, so a cleared hook is skipped.
    if (m_terminate)
        m_terminate();
}
