#include "app/ApplicationShell.h"
#include "app/Console.h"
#include "app/ControlWindow.h"
#include "app/RegisteredDefaults.h"
#include "app/StatusItem.h"
#include "engine/EngineRoom.h"
#include "foundation/UserDefaults.h"
#include "panel/LayoutManager.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"Glowmere"_s);
    QApplication::setOrganizationName(u"Glowmere"_s);

    UserDefaults &defaults = UserDefaults::standard();
    RegisteredDefaults::capStoredVerbosity(defaults);
    // From here on the log is shown in the console window (GLOWMERE_CONSOLE_TEE=1 also
    // keeps it on the terminal).
    Console console;
    console.start();
    RegisteredDefaults::registerApplicationDefaults(defaults);
    RegisteredDefaults::registerUpdateCheckDefaults(defaults); // until the update checker does

    // "broadcastAddress" moves discovery broadcasts elsewhere, e.g. to a simulator's hub.
    EngineRoom::Options engineOptions;
    if (const QString broadcast = defaults.stringForKey(u"broadcastAddress"_s); !broadcast.isEmpty())
        engineOptions.broadcastAddress = broadcast;
    EngineRoom engine(defaults, engineOptions);
    LayoutManager layoutManager(defaults);
    ControlWindow window;
    ApplicationShell shell(&window, defaults);
    shell.shutdown().steps().closeUpEngine = [&engine] { engine.closeUp(); };
    shell.shutdown().steps().saveWindowState = [&layoutManager] { layoutManager.saveWindowState(); };
    shell.watchTerminationSignals();

    shell.addApplicationMenuTo(window.menuBar());
    window.menuBar()->addMenu(u"Window"_s)->addAction(u"Console"_s, &console, &Console::show);
    shell.addHelpMenuTo(window.menuBar());

    shell.finishLaunching();
    engine.startHeartbeat();
    window.show();
    return QApplication::exec();
}
