#pragma once

#include "platform/StderrPipe.h"

#include <QObject>

#include <memory>

class ConsoleWindow;

// The console as the application runs it: from start() on, everything written to
// standard error is shown in the console window, which stays hidden until show().
// Destroying it puts standard error back.
class Console final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Console)

public:
    explicit Console(QObject *parent = nullptr);
    ~Console() override;

    // False, with a log line, when standard error could not be captured; the
    // window then stays empty and output goes where it went before.
    bool start();
    ConsoleWindow *window() const;
    void show();

private:
    std::unique_ptr<ConsoleWindow> m_window; // a top-level window: no parent
    StderrPipe m_capture;
};
