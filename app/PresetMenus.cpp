/*
 * Fills the menus and pop-ups that list presets from the stored preset list.
 * populatePresetPullDown() is the guarded way in: it runs rebuild(), which clears the lists, adds
 * the fixed entries and then one entry per preset, and ends with restoreSelections() to put the
 * saved choices back. Menu entries recall a preset by its position, so the lists must be rebuilt
 * when presets are added, removed or reordered. The hooks behind the menu entries are copied while
 * the entries are made, so a hook set later takes effect at the next rebuild.
 */
#include "app/PresetMenus.h"

#include "app/PresetRecord.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "panel/MenuText.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

const QString noPresetsTitle = u"No presets yet"_s;
const QString turnAllOnTitle = u"Turn all on"_s;
const QString turnAllOffTitle = u"Turn all off"_s;

// With an empty hook the entry still appears in the menu but does nothing. The connection holds
// its own copy of the hook and ends when `context` is destroyed.
template <typename F>
void connectIfSet(QAction *action, QObject *context, const F &function)
{
    if (function)
        QObject::connect(action, &QAction::triggered, context, [function] { function(); });
}

// The item with `title`, or none (-1): a title that names no item leaves the pop-up
// without a choice rather than on its first item.
void selectTitle(QComboBox *popUp, const QString &title)
{
    // MatchFixedString alone ignores case; with the case flag, "Evening" and "evening" stay two
    // different titles.
    popUp->setCurrentIndex(popUp->findText(title, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

} // namespace

const std::array<QString, PresetMenus::HotKeyCount> &PresetMenus::hotKeySettingKeys()
{
    // The index here is also the index in m_hotKeys. The keys skip from f8 to f13, so index 7 is
    // "f8clip" and index 8 is "f13clip".
    static const std::array<QString, HotKeyCount> keys{
        u"f1clip"_s,  u"f2clip"_s,  u"f3clip"_s,  u"f4clip"_s,  u"f5clip"_s,  u"f6clip"_s,  u"f7clip"_s, u"f8clip"_s,
        u"f13clip"_s, u"f14clip"_s, u"f15clip"_s, u"f16clip"_s, u"f17clip"_s, u"f18clip"_s, u"f19clip"_s};
    return keys;
}

PresetMenus::PresetMenus(UserDefaults &defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_pullDown(std::make_unique<QMenu>(u"Presets"_s))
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
    // setMenu() does not take ownership: the menu stays with m_pullDown, so several buttons can
    // share it.
    button->setMenu(m_pullDown.get());
    return button;
}

void PresetMenus::setHotKeyPopUps(const QList<QComboBox *> &popUps)
{
    for (std::size_t key = 0; key < HotKeyCount; ++key) {
        // A list shorter than HotKeyCount leaves the remaining keys without a pop-up; surplus
        // pop-ups are ignored.
        QComboBox *popUp = static_cast<qsizetype>(key) < popUps.size() ? popUps.at(static_cast<qsizetype>(key)) : nullptr;
        // Without this, passing the same pop-up again would connect it twice and register the hot
        // keys twice for each choice.
        if (m_hotKeys[key])
            disconnect(m_hotKeys[key], &QComboBox::activated, this, nullptr);
        m_hotKeys[key] = popUp;
        if (!popUp)
            continue;
        // "none" carries no action; every other item registers the hot keys anew.
        connect(popUp, &QComboBox::activated, this, [this](int index) {
            // QComboBox emits activated for the user's choices only, so refilling a pop-up or
            // restoring its selection does not lead here. The hook is looked up at that moment, so
            // one set after the connection was made still counts.
            if (index > 0 && m_actions.registerHotKeys)
                m_actions.registerHotKeys();
        });
    }
}

void PresetMenus::populatePresetPullDown()
{
    try {
        rebuild();
    } catch (const std::exception &failure) {
        QApplication::beep();
        logLine(LogLevel::Error,
                u"Some kind of exception in populatePresetPullDown: %1 "_s.arg(QString::fromUtf8(failure.what())));
    }
}

// The position is captured by the action, so two presets with the same name still recall different
// entries.
QAction *PresetMenus::addPresetAction(QMenu *menu, const QString &name, int position)
{
    QAction *item = menu->addAction(menuTextFor(name));
    item->setData(position);
    if (m_actions.implementPreset) {
        const auto recall = m_actions.implementPreset;
        connect(item, &QAction::triggered, this, [recall, position] { recall(position); });
    }
    return item;
}

void PresetMenus::rebuild()
{
    // Read before anything is cleared: if this throws, the menus keep their former entries.
    const PlistArray presets = PresetRecord::presetList(m_defaults);

    m_pullDown->clear();
    if (m_settingsPopUp)
        m_settingsPopUp->clear();
    for (QComboBox *popUp : m_hotKeys)
        if (popUp)
            popUp->clear();

    connectIfSet(m_pullDown->addAction(u"Manage presets..."_s), this, m_actions.showPresetManagement);
    connectIfSet(m_pullDown->addAction(u"Assign hotkeys..."_s), this, m_actions.showHotkeys);
    m_pullDown->addSeparator();

    // These take items 0 to 2 of each hot-key pop-up, so the first preset becomes item 3.
    for (QComboBox *popUp : m_hotKeys)
        if (popUp)
            popUp->addItems({u"none"_s, turnAllOnTitle, turnAllOffTitle});

    if (m_statusSubMenu) {
        m_statusSubMenu->clear();
        connectIfSet(m_statusSubMenu->addAction(turnAllOnTitle), this, m_actions.allOn);
        connectIfSet(m_statusSubMenu->addAction(turnAllOffTitle), this, m_actions.allOff);
        if (!presets.isEmpty())
            m_statusSubMenu->addSeparator();
    }

    for (qsizetype i = 0; i < presets.size(); ++i) {
        const int position = static_cast<int>(i);
        const QString name = presets.at(i).toDict().string(PresetRecord::nameKey);
        // The position goes in as item data, apart from the visible name.
        if (m_settingsPopUp)
            m_settingsPopUp->addItem(name, position);
        addPresetAction(m_pullDown.get(), name, position);
        if (m_statusSubMenu)
            addPresetAction(m_statusSubMenu, name, position);
        for (QComboBox *popUp : m_hotKeys)
            if (popUp)
                popUp->addItem(name);
    }

    if (presets.isEmpty()) {
        m_pullDown->addAction(noPresetsTitle);
        if (m_settingsPopUp)
            m_settingsPopUp->addItem(noPresetsTitle);
    } else if (m_soundTrigger) {
        // The saved tag is compared with item data, not with titles. If no item carries it,
        // findData() gives -1 and the pop-up shows no choice.
        const qint64 tag = m_defaults.value(soundTriggerPresetKey).toInteger();
        m_soundTrigger->setCurrentIndex(m_soundTrigger->findData(static_cast<int>(tag)));
    }
    restoreSelections();
}

// Must run after the pop-ups are filled, since a saved title can only be matched to an item that
// is already there. For example, "Turn all off" saved under "f2clip" selects item 2 of the second
// hot-key pop-up. A null setting leaves its pop-up as it is.
void PresetMenus::restoreSelections()
{
    if (m_modifier && !m_defaults.value(modifierSettingKey).isNull())
        selectTitle(m_modifier, m_defaults.stringForKey(modifierSettingKey));
    for (std::size_t key = 0; key < HotKeyCount; ++key) {
        const QString &setting = hotKeySettingKeys()[key];
        if (m_hotKeys[key] && !m_defaults.value(setting).isNull())
            selectTitle(m_hotKeys[key], m_defaults.stringForKey(setting));
    }
}
