#include "app/Console.h"
#include "app/ControlWindow.h"
#include "app/RegisteredDefaults.h"
#include "foundation/UserDefaults.h"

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

    ControlWindow window;
    window.menuBar()->addMenu(u"Window"_s)->addAction(u"Console"_s, &console, &Console::show);
    window.show();
    return QApplication::exec();
}
