#include "app/ControlWindow.h"

#include "foundation/Log.h"

#include <QCoreApplication>
#include <QResizeEvent>

using namespace Qt::StringLiterals;

ControlWindow::ControlWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(u"%1 manual control panel"_s.arg(QCoreApplication::applicationName()));
    resize(420, 320);
    m_liveResize.setSingleShot(true);
    m_liveResize.setInterval(LiveResizeSettleMilliseconds);
    connect(&m_liveResize, &QTimer::timeout, this, &ControlWindow::liveResizeEnded);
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

void ControlWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The window system's resizes are the user's (a drag of the window's edge arrives as
    // a run of them); the application's own resize() calls are not spontaneous.
    if (event->spontaneous() && isVisible() && event->oldSize().isValid() && event->size() != event->oldSize())
        m_liveResize.start();
}
