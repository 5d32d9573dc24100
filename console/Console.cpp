#include "console/Console.h"

#include "console/ConsoleView.h"
#include "console/ConsoleWindow.h"

Console::Console(QObject *parent) : QObject(parent), m_window(std::make_unique<ConsoleWindow>())
{
    connect(&m_capture, &StderrPipe::received, m_window->view(), &ConsoleView::appendBytes);
}

// The capture is stopped first (it is the later member), so that what is left in the
// pipe still reaches the window.
Console::~Console() = default;

bool Console::start() { return m_capture.start(); }

ConsoleWindow *Console::window() const { return m_window.get(); }

void Console::show() { m_window->showAndRaise(); }
