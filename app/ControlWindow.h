#pragma once

#include <QMainWindow>

// The manual control panel's window. The strips are placed in it by the panel.
class ControlWindow final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ControlWindow)

public:
    // Titled "<application name> manual control panel".
    explicit ControlWindow(QWidget *parent = nullptr);
    ~ControlWindow() override;

protected:
    // The first showing logs "manual window did load" at the detailed level.
    void showEvent(QShowEvent *event) override;

private:
    bool m_loaded = false;
};
