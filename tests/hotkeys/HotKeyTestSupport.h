#pragma once

// What the hot-key tests share: the fifteen key pop-ups and the modifier pop-up as
// the preferences window fills them, and a presets submenu like the status menu's
// whose items record what they ran.
#include "hotkeys/HotKeyController.h"
#include "panel/MenuText.h"
#include "tests/support/QtPrinters.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QStringList>

#include <memory>

namespace HotKeyTest {

struct PopUpsAndMenu {
    // Items of every key pop-up after the fixed three: the presets' names.
    explicit PopUpsAndMenu(const QStringList &presets)
    {
        modifier.addItems(HotKeyController::modifierTitles());
        for (auto &popUp : keys) {
            popUp = std::make_unique<QComboBox>();
            popUp->addItems(QStringList{QStringLiteral("none"), QStringLiteral("Turn all on"),
                                        QStringLiteral("Turn all off")}
                            + presets);
        }
        for (const QString &title : QStringList{QStringLiteral("Turn all on"), QStringLiteral("Turn all off")})
            record(submenu.addAction(title), title);
        submenu.addSeparator();
        for (const QString &name : presets)
            record(submenu.addAction(menuTextFor(name)), name);
    }

    void record(QAction *item, const QString &what)
    {
        QObject::connect(item, &QAction::triggered, &submenu, [this, what] { ran.append(what); });
    }

    QList<QComboBox *> keyList() const
    {
        QList<QComboBox *> list;
        for (const auto &popUp : keys)
            list.append(popUp.get());
        return list;
    }

    // The pop-up of function key F`functionKey`.
    QComboBox &key(int functionKey)
    {
        for (std::size_t i = 0; i < HotKeyController::KeyCount; ++i)
            if (HotKeyController::functionKeys[i] == functionKey)
                return *keys[i];
        return *keys[0];
    }

    void assign(int functionKey, const QString &title) { key(functionKey).setCurrentText(title); }

    std::array<std::unique_ptr<QComboBox>, HotKeyController::KeyCount> keys;
    QComboBox modifier;
    QMenu submenu;
    QStringList ran;
};

} // namespace HotKeyTest
