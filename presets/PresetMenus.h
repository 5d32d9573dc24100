#pragma once

#include <QComboBox>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
class PresetTitlesModel;
class QToolButton;
class UserDefaults;

// The menus that offer the presets: the control window's presets pull-down, the
// preset pop-up of the settings, the status menu's "Presets" submenu and the fifteen
// hot-key pop-ups. populatePresetPullDown() rebuilds them all from "presets" and then
// selects again, in the hot-key pop-ups, the modifier pop-up and the sound-trigger
// preset pop-up, the choices stored in the user defaults.
//
// The pop-ups belong to the settings and hot-key windows, which register them here;
// a pop-up not registered is left out. The fifteen hot-key pop-ups show one list of
// items, and a menu lists at most MenuGroupSize presets directly: a longer list goes
// into submenus of that many each, so that filling takes time in proportion to the
// presets. Main thread only.
class PresetMenus final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PresetMenus)

public:
    static constexpr std::size_t HotKeyCount = 15;
    static constexpr int MenuGroupSize = 1000;
    // The hot-key settings in key order: "f1clip" ... "f8clip", "f13clip" ... "f19clip".
    static const std::array<QString, HotKeyCount> &hotKeySettingKeys();
    // The title of the hot keys' modifier.
    inline static const QString modifierSettingKey = QStringLiteral("modifier");

    // What the items do; a missing one leaves its items without an action.
    struct Actions
    {
        std::function<void(int position)> implementPreset;
        std::function<void()> allOn;
        std::function<void()> allOff;
        std::function<void()> showPresetManagement;
        std::function<void()> showHotkeys;
        // A hot-key pop-up's choice other than "none".
        std::function<void()> registerHotKeys;
    };

    explicit PresetMenus(UserDefaults &defaults, QObject *parent = nullptr);
    ~PresetMenus() override;

    void setActions(Actions actions) { m_actions = std::move(actions); }
    // What "Assign hotkeys..." shows; taken up at the next rebuild.
    void setShowHotkeys(std::function<void()> show) { m_actions.showHotkeys = std::move(show); }

    // The pull-down's menu; the button that shows it carries the title "Presets".
    QMenu *presetPullDown() const { return m_pullDown.get(); }
    // A tool button titled "Presets" that pops up the pull-down's menu.
    QToolButton *makePullDownButton(QWidget *parent) const;
    void setStatusPresetSubMenu(QMenu *menu) { m_statusSubMenu = menu; }
    void setSettingsPresetPullDown(QComboBox *popUp);
    // The hot-key pop-ups in key order (F1 ... F8, F13 ... F19); missing ones may be null.
    void setHotKeyPopUps(const QList<QComboBox *> &popUps);
    void setModifierPopUp(QComboBox *popUp) { m_modifier = popUp; }
    void setSoundTriggerPresetPopUp(QComboBox *popUp) { m_soundTrigger = popUp; }

    void populatePresetPullDown();

    // The first item of `menu` titled `title`, looking into the submenus that hold a
    // long list's presets rather than at their own titles; none when no item has it.
    static QAction *itemTitled(const QMenu *menu, const QString &title);

private:
    void rebuild();
    void clearMenu(QMenu *menu);
    // The presets' items, in list order, at the end of `menu`.
    void addPresetItems(QMenu *menu, const QStringList &names);
    QAction *addPresetAction(QMenu *menu, const QString &name, int position);
    void restoreSelections();

    UserDefaults &m_defaults;
    Actions m_actions;
    std::unique_ptr<QMenu> m_pullDown;
    QPointer<QMenu> m_statusSubMenu;
    QPointer<QComboBox> m_settingsPopUp;
    std::array<QPointer<QComboBox>, HotKeyCount> m_hotKeys{};
    PresetTitlesModel *m_hotKeyTitles;
    PresetTitlesModel *m_settingsTitles;
    // The submenus that hold the presets of a long list, made by the last rebuild.
    QList<QPointer<QMenu>> m_groupMenus;
    QPointer<QComboBox> m_modifier;
    QPointer<QComboBox> m_soundTrigger;
};
