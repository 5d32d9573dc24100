#pragma once

#include <QObject>

#include <memory>

class QAction;
class QColor;
class QIcon;
class QMenu;
class QSystemTrayIcon;

// The menu-bar status item: a tray icon showing "lightbulb_trans_Template" with the
// status menu. The menu reads "Show manual control", a separator, "Presets" (the
// presets submenu), a separator, and then one entry per strip, which the panel adds
// after each resetMenu(). Clicking the icon does what reopening the application does:
// it asks for the control window.
//
// Where the desktop has no system tray the item logs that once and stays hidden; the
// menu still exists, and the control window remains the way into the application.
class StatusItem final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusItem)

public:
    static QString iconName();
    // The icon drawn in `tint` on a clear ground at 18 × 18 points (and twice that),
    // marked as a mask so that platforms with template images recolour it themselves.
    static QIcon templateIcon(const QColor &tint);

    static bool isTrayAvailable();

    explicit StatusItem(QObject *parent = nullptr);
    ~StatusItem() override;

    QMenu *menu() const { return m_menu.get(); }
    // The "Presets" submenu; it lives as long as the item and survives resetMenu().
    QMenu *presetsMenu() const { return m_presetsMenu.get(); }
    QAction *showManualControlAction() const { return m_showAction; }

    // Empties the status menu and puts back its fixed head; the strips' entries
    // that the panel adds next follow it.
    void resetMenu();

    // Shows the icon in the tray. False when there is no tray (logged once per run).
    bool show();
    bool isShown() const;
    // The tray icon once shown; none before, or without a tray.
    QSystemTrayIcon *trayIcon() const { return m_tray; }

Q_SIGNALS:
    // "Show manual control" was chosen or the icon was clicked.
    void showManualControlRequested();

private:
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QMenu> m_presetsMenu;
    QAction *m_showAction = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
};
