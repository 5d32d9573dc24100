#include "app/ControlWindow.h"

#include <QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"Glowmere"_s);
    QApplication::setOrganizationName(u"Glowmere"_s);

    ControlWindow window;
    window.show();
    return QApplication::exec();
}
