/*
 * Turns presses of function keys, and the text of a button signal, into triggers of menu items.
 * The assignments are read from the combo boxes: registering, saving and handling a press each
 * look at the selected text at that moment. setPopUps() has to come before registerHotKeys(),
 * which without boxes only lets keys go, and a press has no effect until the submenu is set.
 * Titles are the one link between a box and the submenu, so a rename has to reach the box as well
 * as the setting.
 */
#include "hotkeys/HotKeyController.h"

#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "presets/PresetMenus.h"

#include <QAction>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString noneTitle = u"none"_s;

// A box that has been deleted and a box with no selection both read as empty text.
QString selectedTitle(const QComboBox *popUp)
{
    return popUp && popUp->currentIndex() >= 0 ? popUp->currentText() : QString();
}

} // namespace

// The answer is a place in m_popUps and in the list of setting keys, not a key number: 8 gives 7,
// 13 gives 8, and 9 gives none.
std::optional<std::size_t> HotKeyController::indexOfKey(int functionKey)
{
    const auto found = std::find(functionKeys.begin(), functionKeys.end(), functionKey);
    if (found == functionKeys.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - functionKeys.begin());
}

const QStringList &HotKeyController::modifierTitles()
{
    static const QStringList titles{noneTitle, u"control"_s, u"alt"_s, u"command"_s, u"shift"_s};
    return titles;
}

GlobalHotKeys::Modifier HotKeyController::modifierForTitle(const QString &title)
{
    using Modifier = GlobalHotKeys::Modifier;
    if (title == noneTitle)
        return Modifier::None;
    if (title == u"control"_s)
        return Modifier::Control;
    if (title == u"alt"_s)
        return Modifier::Alt;
    if (title == u"command"_s)
        return Modifier::Command;
    return Modifier::Shift;
}

HotKeyController::HotKeyController(UserDefaults &defaults, GlobalHotKeys &hotKeys, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_hotKeys(hotKeys)
{
    // Made once: however often the keys are registered, a press arrives here once.
    connect(&m_hotKeys, &GlobalHotKeys::hotKeyPressed, this, &HotKeyController::hotKeyPressedHandler);
}

HotKeyController::~HotKeyController() = default;

void HotKeyController::setPopUps(const QList<QComboBox *> &keys, QComboBox *modifier)
{
    // A box may be handed over again or live on elsewhere. Without this, one choice would run
    // userChose() twice, or a box no longer in use would still cause a save.
    for (QComboBox *old : m_popUps)
        if (old)
            disconnect(old, nullptr, this, nullptr);
    if (m_modifier)
        disconnect(m_modifier, nullptr, this, nullptr);
    for (std::size_t i = 0; i < KeyCount; ++i) {
        const auto at = static_cast<qsizetype>(i);
        // A list shorter than the key count leaves the remaining places null, and the other
        // methods skip those.
        m_popUps[i] = at < keys.size() ? keys.at(at) : nullptr;
        // activated() comes only from a choice by the user, so code that sets the index, as
        // updateHotkeysFor() does, causes no save here.
        if (QComboBox *popUp = m_popUps[i])
            connect(popUp, &QComboBox::activated, this, [this, popUp](int index) { userChose(popUp, index); });
    }
    m_modifier = modifier;
    if (modifier)
        connect(modifier, &QComboBox::activated, this, [this, modifier](int index) { userChose(modifier, index); });
}

void HotKeyController::userChose(QComboBox *popUp, int index)
{
    saveHotKeyPreferences();
    // The preset menus register the keys for every key item but "none".
    if (popUp == m_modifier || index == 0)
        registerHotKeys();
}

QString HotKeyController::modifierTitle() const { return selectedTitle(m_modifier); }

void HotKeyController::registerHotKeys()
{
    const GlobalHotKeys::Modifier modifier = modifierForTitle(modifierTitle());
    for (std::size_t i = 0; i < KeyCount; ++i) {
        const int key = functionKeys[i];
        // Every key is let go before its title is looked at: one just set to "none" is freed, and
        // one that stays is registered again under the current modifier.
        m_hotKeys.unregisterHotKey(key);
        // A key with no choice (its preset is gone) would take the key from every other
        // program for nothing: it is left alone like "none".
        const QString title = selectedTitle(m_popUps[i]);
        if (title.isEmpty() || title == noneTitle)
            continue;
        m_hotKeys.registerHotKey(key, key, modifier);
    }
}

void HotKeyController::unregisterHotKeys()
{
    for (const int key : functionKeys)
        m_hotKeys.unregisterHotKey(key);
}

void HotKeyController::hotKeyPressedHandler(int id)
{
    logLine(LogLevel::Ordinary, u"key pressed: %1"_s.arg(id));
    selectPresetForKey(id);
}

void HotKeyController::selectPresetForKey(int functionKey)
{
    const std::optional<std::size_t> index = indexOfKey(functionKey);
    if (!index)
        return;
    logLine(LogLevel::Ordinary, u"F%1"_s.arg(functionKey));
    const QString title = selectedTitle(m_popUps[*index]);
    if (title.isEmpty() || title == noneTitle || !m_presetSubMenu)
        return;
    // "Turn all on" and "Turn all off" come first, then the presets in list order: the
    // first item with the title wins.
    if (QAction *item = PresetMenus::itemTitled(m_presetSubMenu, title))
        item->trigger();
}

PlistDict HotKeyController::hotKeyPreferences() const
{
    PlistDict settings;
    // Leaving a key out and adding it as null differ once stored: the first keeps the old setting,
    // the second removes it.
    const auto add = [&settings](const QString &key, const QComboBox *popUp) {
        // A pop-up that was never filled says nothing about the stored choice.
        if (!popUp || popUp->count() == 0)
            return;
        settings.insert(key, popUp->currentIndex() < 0 ? PlistValue() : PlistValue(popUp->currentText()));
    };
    add(PresetMenus::modifierSettingKey, m_modifier);
    for (std::size_t i = 0; i < KeyCount; ++i)
        add(PresetMenus::hotKeySettingKeys()[i], m_popUps[i]);
    return settings;
}

bool HotKeyController::saveHotKeyPreferences() { return m_defaults.setValues(hotKeyPreferences()); }

// The boxes change at once but nothing is saved here, so the settings on disk keep the old name
// until the caller stores the answer.
PlistDict HotKeyController::updateHotkeysFor(const QString &oldName, const QString &newName)
{
    // What the pop-ups show stands for what is stored: it is stored with the rename.
    PlistDict settings = hotKeyPreferences();
    for (std::size_t i = 0; i < KeyCount; ++i) {
        const QString &key = PresetMenus::hotKeySettingKeys()[i];
        // A box not yet filled has no entry in `settings`, so its stored assignment is looked up
        // and renamed too. A box without a selection does have an entry, a null one, which fails
        // the string test below and stays null.
        const PlistValue assigned = settings.contains(key) ? settings.value(key) : m_defaults.storedValue(key);
        if (!assigned.isString() || assigned.toString() != oldName)
            continue;
        settings.insert(key, newName);
        if (QComboBox *popUp = m_popUps[i]) {
            // The whole title must match, case included: renaming "Dusk" leaves an item "dusk"
            // alone.
            const int item = popUp->findText(oldName, Qt::MatchFixedString | Qt::MatchCaseSensitive);
            if (item >= 0)
                popUp->setItemText(item, newName);
            // Also covers a box whose items already carry the new name, where the search for the
            // old one finds nothing. If neither name is present, findText() gives -1 and the
            // selection is cleared.
            popUp->setCurrentIndex(popUp->findText(newName, Qt::MatchFixedString | Qt::MatchCaseSensitive));
        }
    }
    return settings;
}

// Goes straight to the assignment without asking whether the key is registered, so it works even
// when registration was refused.
void HotKeyController::flickSingleClic(const std::optional<QString> &object)
{
    logLine(LogLevel::Ordinary, u"flic signal received - %1"_s.arg(object ? *object : u"(null)"_s));
    if (!object || object->isEmpty())
        return;
    // Only the first character counts: "2 x" runs F2, "10" runs F1, and "4" does nothing.
    const QChar first = object->front();
    if (first >= u'1' && first <= u'3')
        selectPresetForKey(first.digitValue());
}
