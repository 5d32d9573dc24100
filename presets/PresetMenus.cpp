/*
 * Fills menus and pop-ups from one reading of the stored presets. Menu items are made anew on each
 * rebuild and carry the preset's position in the list, while the hot-key and settings pop-ups
 * follow two title models that outlive the rebuilds. The stored choices are selected last, once
 * the models hold the new names. Widgets and actions have to be set before
 * populatePresetPullDown() for the menus to take them up, because menu items copy their action
 * when they are made.
 */
#include "presets/PresetMenus.h"

#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "panel/MenuText.h"
#include "presets/PresetRecord.h"
#include "presets/PresetTitlesModel.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

const QString noPresetsTitle = u"No presets yet"_s;
const QString turnAllOnTitle = u"Turn all on"_s;
const QString turnAllOffTitle = u"Turn all off"_s;

// The function is captured by value, so an action replaced later reaches the item only through
// another rebuild.
template <typename F>
void connectIfSet(QAction *action, QObject *context, const F &function)
{
    if (function)
        QObject::connect(action, &QAction::triggered, context, [function] { function(); });
}

} // namespace

// The index is shared with m_hotKeys: index 7 is "f8clip" and index 8 is "f13clip", as F9 to F12
// are not offered.
const std::array<QString, PresetMenus::HotKeyCount> &PresetMenus::hotKeySettingKeys()
{
    static const std::array<QString, HotKeyCount> keys{
        u"f1clip"_s,  u"f2clip"_s,  u"f3clip"_s,  u"f4clip"_s,  u"f5clip"_s,  u"f6clip"_s,  u"f7clip"_s, u"f8clip"_s,
        u"f13clip"_s, u"f14clip"_s, u"f15clip"_s, u"f16clip"_s, u"f17clip"_s, u"f18clip"_s, u"f19clip"_s};
    return keys;
}

// "none" is given first because setHotKeyPopUps() takes row 0 for it. Both models are children of
// this object; the pop-ups only refer to them.
PresetMenus::PresetMenus(UserDefaults &defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_pullDown(std::make_unique<QMenu>(u"Presets"_s)),
      m_hotKeyTitles(new PresetTitlesModel({u"none"_s, turnAllOnTitle, turnAllOffTitle}, QString(), this)),
      m_settingsTitles(new PresetTitlesModel({}, noPresetsTitle, this))
{
}

PresetMenus::~PresetMenus() = default;

QToolButton *PresetMenus::makePullDownButton(QWidget *parent) const
{
    auto *button = new QToolButton(parent);
    button->setText(m_pullDown->title());
    button->setToolTip(u"Recall or manage presets"_s);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    // The button does not take the menu over. A rebuild refills the same QMenu, so buttons made
    // earlier show the new list.
    button->setMenu(m_pullDown.get());
    return button;
}

void PresetMenus::setSettingsPresetPullDown(QComboBox *popUp)
{
    m_settingsPopUp = popUp;
    if (popUp)
        popUp->setModel(m_settingsTitles);
}

void PresetMenus::setHotKeyPopUps(const QList<QComboBox *> &popUps)
{
    for (std::size_t key = 0; key < HotKeyCount; ++key) {
        QComboBox *popUp = static_cast<qsizetype>(key) < popUps.size() ? popUps.at(static_cast<qsizetype>(key)) : nullptr;
        // Without this, registering the same pop-up again would run the action twice for each
        // choice.
        if (m_hotKeys[key])
            disconnect(m_hotKeys[key], &QComboBox::activated, this, nullptr);
        m_hotKeys[key] = popUp;
        if (!popUp)
            continue;
        popUp->setModel(m_hotKeyTitles);
        // "none" carries no action; every other item registers the hot keys anew.
        connect(popUp, &QComboBox::activated, this, [this](int index) {
            if (index > 0 && m_actions.registerHotKeys)
                m_actions.registerHotKeys();
        });
    }
}

void PresetMenus::populatePresetPullDown()
{
    // A standard exception ends here with a beep and a log line, so callers never see it; menus
    // not yet reached keep their earlier content.
    try {
        rebuild();
    } catch (const std::exception &failure) {
        QApplication::beep();
        logLine(LogLevel::Error,
                u"Some kind of exception in populatePresetPullDown: %1 "_s.arg(QString::fromUtf8(failure.what())));
    }
}

QAction *PresetMenus::itemTitled(const QMenu *menu, const QString &title)
{
    for (QAction *item : menu->actions()) {
        // A group without a match does not end the search; the items after it are still looked at.
        if (const QMenu *group = item->menu()) {
            if (QAction *found = itemTitled(group, title))
                return found;
        } else if (!item->isSeparator() && nameOfMenuText(item->text()) == title) {
            return item;
        }
    }
    return nullptr;
}

QAction *PresetMenus::addPresetAction(QMenu *menu, const QString &name, int position)
{
    QAction *item = menu->addAction(menuTextFor(name));
    item->setData(position);
    if (m_actions.implementPreset) {
        // The position is fixed when the item is made, so after presets are added, deleted or
        // reordered the menus need a rebuild to recall the right one.
        const auto recall = m_actions.implementPreset;
        connect(item, &QAction::triggered, this, [recall, position] { recall(position); });
    }
    return item;
}

// QMenu::clear() does not delete submenus, so the groups parented to this menu are deleted first;
// otherwise they would pile up with each rebuild. Deleting them nulls their entries in
// m_groupMenus, which rebuild() removes afterwards.
void PresetMenus::clearMenu(QMenu *menu)
{
    for (const QPointer<QMenu> &group : std::as_const(m_groupMenus))
        if (group && group->parent() == menu)
            delete group.data();
    menu->clear();
}

// A menu widget looks through all its items on each one added: items go into menus of a
// bounded size, so that a long list costs time in proportion to its length.
void PresetMenus::addPresetItems(QMenu *menu, const QStringList &names)
{
    const int count = static_cast<int>(names.size());
    if (count <= MenuGroupSize) {
        for (int position = 0; position < count; ++position)
            addPresetAction(menu, names.at(position), position);
        return;
    }
    // 2500 presets give groups titled 1–1000, 1001–2000 and 2001–2500. The titles count from 1,
    // while each item keeps its zero-based position in the whole list; exactly 1000 presets still
    // go directly into the menu.
    for (int first = 0; first < count; first += MenuGroupSize) {
        const int end = std::min(count, first + MenuGroupSize);
        auto *group = new QMenu(u"Presets %1\u2013%2"_s.arg(first + 1).arg(end), menu);
        m_groupMenus.append(group);
        menu->addMenu(group);
        for (int position = first; position < end; ++position)
            addPresetAction(group, names.at(position), position);
    }
}

void PresetMenus::rebuild()
{
    // The names are all read before a menu is cleared, so a failure while reading leaves the old
    // menus in place.
    const PlistArray presets = PresetRecord::presetList(m_defaults);
    QStringList names;
    names.reserve(presets.size());
    for (const PlistValue &preset : presets.values())
        names.append(preset.toDict().string(PresetRecord::nameKey));

    clearMenu(m_pullDown.get());
    connectIfSet(m_pullDown->addAction(u"Manage presets..."_s), this, m_actions.showPresetManagement);
    connectIfSet(m_pullDown->addAction(u"Assign hotkeys..."_s), this, m_actions.showHotkeys);
    m_pullDown->addSeparator();
    if (names.isEmpty())
        m_pullDown->addAction(noPresetsTitle);
    else
        addPresetItems(m_pullDown.get(), names);

    if (m_statusSubMenu) {
        clearMenu(m_statusSubMenu);
        connectIfSet(m_statusSubMenu->addAction(turnAllOnTitle), this, m_actions.allOn);
        connectIfSet(m_statusSubMenu->addAction(turnAllOffTitle), this, m_actions.allOff);
        if (!names.isEmpty())
            m_statusSubMenu->addSeparator();
        addPresetItems(m_statusSubMenu, names);
    }
    m_groupMenus.removeAll(nullptr);

    m_hotKeyTitles->setNames(names);
    m_settingsTitles->setNames(names);

    // findData() answers -1 for a position that no item carries, which leaves the pop-up without a
    // choice.
    if (!names.isEmpty() && m_soundTrigger)
        m_soundTrigger->setCurrentIndex(m_soundTrigger->findData(PresetRecord::soundTriggerPosition(m_defaults)));
    restoreSelections();
}

// A setting that is not stored leaves its pop-up untouched. Setting the index from code does not
// emit activated, so restoring a choice does not register the hot keys.
void PresetMenus::restoreSelections()
{
    // A title that names no item leaves the pop-up without a choice rather than on its
    // first item.
    if (m_modifier && !m_defaults.value(modifierSettingKey).isNull())
        m_modifier->setCurrentIndex(m_modifier->findText(m_defaults.stringForKey(modifierSettingKey),
                                                         Qt::MatchFixedString | Qt::MatchCaseSensitive));
    for (std::size_t key = 0; key < HotKeyCount; ++key) {
        const QString &setting = hotKeySettingKeys()[key];
        if (m_hotKeys[key] && !m_defaults.value(setting).isNull())
            m_hotKeys[key]->setCurrentIndex(m_hotKeyTitles->rowOfTitle(m_defaults.stringForKey(setting)));
    }
}
