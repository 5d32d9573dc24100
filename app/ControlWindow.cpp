#include "app/ControlWindow.h"

#include "foundation/Log.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

ControlWindow::ControlWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(u"%1 manual control panel"_s.arg(QCoreApplication::applicationName()));
    resize(420, 320);
}

ControlWindow::~ControlWindow() = default;

void ControlWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_loaded)
        return;
    m_loaded = true;
    logLine(LogLevel::Detailed, u"manual window did load"_s);
}
