#include "app/MainInterface.h"
#include "console/Console.h"
#include "foundation/UserDefaults.h"
#include "update/BundleVersion.h"

#include <QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"Glowmere"_s);
    QApplication::setOrganizationName(u"Glowmere"_s);
    QApplication::setApplicationVersion(bundleShortVersion());
    // Location services (GeoClue) and the desktop's launcher know the application by it.
    QGuiApplication::setDesktopFileName(u"glowmere"_s);

    // The log is shown in the console window (GLOWMERE_CONSOLE_TEE=1 also keeps it on
    // the terminal) from before the settings are read, so that what their reading
    // reports reaches it.
    Console console;
    console.start();
    UserDefaults &defaults = UserDefaults::standard();
    MainInterface interface(defaults, MainInterface::engineOptionsFrom(defaults), &console);
    interface.start();
    return QApplication::exec();
}
