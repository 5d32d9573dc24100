#pragma once

#include <QMainWindow>
#include <QTimer>

// The manual control panel's window. The strips are placed in it by the panel.
class ControlWindow final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ControlWindow)

public:
    // How long the user's resizing must have paused before it counts as ended.
    static constexpr int LiveResizeSettleMilliseconds = 300;

    // Titled "<application name> manual control panel".
    explicit ControlWindow(QWidget *parent = nullptr);
    ~ControlWindow() override;

Q_SIGNALS:
    // The user has finished resizing the window. Sizes the application sets itself
    // (each layout pass sizes the window) do not count.
    void liveResizeEnded();

protected:
    // The first showing logs "manual window did load" at the detailed level.
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_loaded = false;
    QTimer m_liveResize;
};
