#pragma once

#include "foundation/PlistValue.h"
#include "platform/GlobalHotKeys.h"

#include <QComboBox>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>

#include <array>
#include <optional>

class UserDefaults;

// The fifteen hot keys F1 to F8 and F13 to F19, with one modifier common to all, and
// the Flic button's single click, which does what F1, F2 or F3 is set to.
//
// Each key's pop-up shows its assignment: "none", "Turn all on", "Turn all off" or a
// preset's name. A press runs the first item of the status menu's presets submenu
// with the title its pop-up shows at that moment. The keys are registered from the
// pop-ups (not from the stored settings); "modifier" and "f1clip" ... "f19clip" store
// the pop-ups' choices. Main thread only.
class HotKeyController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HotKeyController)

public:
    static constexpr std::size_t KeyCount = 15;
    // The function-key numbers in key order; a key's number is also its hot-key id.
    static constexpr std::array<int, KeyCount> functionKeys{1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 16, 17, 18, 19};
    // The key's place in key order, or none for a number that is no hot key.
    static std::optional<std::size_t> indexOfKey(int functionKey);
    // The modifier pop-up's items, in order.
    static const QStringList &modifierTitles();
    // "none" 0, "control", "alt", "command" (Super), and "shift" for any other title.
    static GlobalHotKeys::Modifier modifierForTitle(const QString &title);

    HotKeyController(UserDefaults &defaults, GlobalHotKeys &hotKeys, QObject *parent = nullptr);
    ~HotKeyController() override;

    // The key pop-ups in key order and the modifier pop-up. A user's choice in any of
    // them is stored; a new modifier, or "none", registers the keys again at once (the
    // other items do so through the preset menus' own action).
    void setPopUps(const QList<QComboBox *> &keys, QComboBox *modifier);
    // The status menu's presets submenu, whose items the keys run.
    void setPresetSubMenu(QMenu *menu) { m_presetSubMenu = menu; }

    // Registers the keys anew from the pop-ups: a key showing "none" (or nothing) is
    // not registered; a refused registration leaves only that key without effect.
    void registerHotKeys();
    // Lets every registered key go (at quit).
    void unregisterHotKeys();
    bool isRegistered(int functionKey) const { return m_hotKeys.isRegistered(functionKey); }

    // Runs key F`functionKey`'s assignment; numbers other than 1-8 and 13-19 do nothing.
    void selectPresetForKey(int functionKey);
    // The modifier and the assignments as the pop-ups show them, as they are stored: a
    // pop-up without a selected item takes its setting away (a null value), one never
    // filled is left out.
    PlistDict hotKeyPreferences() const;
    // Stores hotKeyPreferences() as one change; false when the store could not save it.
    bool saveHotKeyPreferences();
    // Carries a preset rename into the pop-ups showing it, and answers the settings as
    // the rename leaves them (hotKeyPreferences() with the new name in place of the
    // old), for the caller to store with the rename in one change.
    PlistDict updateHotkeysFor(const QString &oldName, const QString &newName);

    // The Flic click: an object text beginning with "1", "2" or "3" runs that key.
    void flickSingleClic(const std::optional<QString> &object);

private:
    void hotKeyPressedHandler(int id);
    QString modifierTitle() const;
    void userChose(QComboBox *popUp, int index);

    UserDefaults &m_defaults;
    GlobalHotKeys &m_hotKeys;
    std::array<QPointer<QComboBox>, KeyCount> m_popUps{};
    QPointer<QComboBox> m_modifier;
    QPointer<QMenu> m_presetSubMenu;
};
