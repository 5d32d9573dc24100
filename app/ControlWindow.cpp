#include "app/ControlWindow.h"

using namespace Qt::StringLiterals;

ControlWindow::ControlWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(u"Glowmere manual control panel"_s);
    resize(420, 320);
}

ControlWindow::~ControlWindow() = default;
