#pragma once

#include <QMainWindow>

// The manual control panel's window. The strips are placed in it by the panel.
class ControlWindow final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ControlWindow)

public:
    explicit ControlWindow(QWidget *parent = nullptr);
    ~ControlWindow() override;
};
