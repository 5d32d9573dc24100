#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class DefaultsBindings;
class GlobalHotKeys;
class QComboBox;
class QLabel;
class QTabWidget;
class UserDefaults;

// The preferences window: one tab per concern, each control bound to its user default
// (see DefaultsBindings) and showing the stored value whenever the window is shown.
//
// "General": the heartbeat speed, the transitions, the scroll-wheel dimming speed, the
// strips' colour control, the group power rule, the icon badge, the taskbar entry, the
// log detail and the sound trigger's preset. "Lamps": the manual lamp addresses and
// the broadcast support. "Hot keys": the fifteen key pop-ups and their modifier, which
// the preset menus fill and the hot keys read, and beside each pop-up why the desktop
// cannot give that key, when it cannot.
//
// Other parts of the application add tabs of their own with addTab().
class PreferencesWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreferencesWindow)

public:
    // Menu-bar-only rather than a taskbar window, at the next launch (read by the shell
    // without a registered value).
    inline static const QString hideDockIconKey = QStringLiteral("hideDockIcon");

    explicit PreferencesWindow(UserDefaults &defaults, QWidget *parent = nullptr);
    ~PreferencesWindow() override;

    QTabWidget *tabView() const { return m_tabs; }
    // Adds a page after the others; answers its index.
    int addTab(QWidget *page, const QString &title);

    // Shows the window in front, on the tab it last showed.
    void showWindow();
    // Shows the window in front, on the hot-key tab.
    void showHotkeys();
    QWidget *hotKeyTab() const { return m_hotKeyTab; }

    // F1 ... F8, F13 ... F19.
    const QList<QComboBox *> &hotKeyPopUps() const { return m_hotKeyPopUps; }
    QComboBox *modifierPopUp() const { return m_modifier; }
    // Beside each key's pop-up, in the same order: why the key cannot be had, hidden
    // while it can.
    const QList<QLabel *> &hotKeyNotes() const { return m_hotKeyNotes; }
    // From now on the notes show what `hotKeys` says of each key (its ids are the
    // function-key numbers).
    void showAvailabilityOf(const GlobalHotKeys &hotKeys);
    // The preset pop-up of the settings, which is also the sound trigger's.
    QComboBox *presetPopUp() const { return m_presetPopUp; }
    DefaultsBindings &bindings() const { return *m_bindings; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeGeneralTab();
    QWidget *makeLampsTab();
    QWidget *makeHotKeyTab();
    void showAvailability(int functionKey);

    DefaultsBindings *m_bindings;
    QTabWidget *m_tabs;
    QComboBox *m_presetPopUp = nullptr;
    QComboBox *m_modifier = nullptr;
    QList<QComboBox *> m_hotKeyPopUps;
    QList<QLabel *> m_hotKeyNotes;
    QPointer<const GlobalHotKeys> m_hotKeys;
    QWidget *m_hotKeyTab = nullptr;
};
