// Filling the preset menus: the presets pull-down, the status menu's "Presets"
// submenu, the settings pop-up and the fifteen hot-key pop-ups, with stored hot-key
// choices to select again, for two numbers of presets four times apart: 50,000 and
// 200,000, or the number given and four times it. Linear filling takes about four times
// as long for the larger list.
#include "foundation/UserDefaults.h"
#include "presets/PresetMenus.h"
#include "presets/PresetRecord.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMenu>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct Figures
{
    double firstMs;
    double againMs;
};

Figures fill(int count)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(u"bench.plist"_s));
    PlistArray presets;
    for (int i = 0; i < count; ++i) {
        PlistDict preset;
        preset.insert(PresetRecord::nameKey, u"Preset %1"_s.arg(i));
        preset.insert(PresetRecord::idKey, QString::number(20240101000000LL + i));
        preset.insert(PresetRecord::stripsKey, PlistArray());
        presets.append(preset);
    }
    PresetRecord::storePresetList(defaults, presets);
    // The last presets are the ones chosen: a search for them reads every item.
    for (std::size_t key = 0; key < PresetMenus::HotKeyCount; ++key)
        defaults.setValue(PresetMenus::hotKeySettingKeys()[key], u"Preset %1"_s.arg(count - 1 - int(key)));
    defaults.setValue(u"soundTriggerPreset"_s, count - 1);

    PresetMenus menus(defaults);
    PresetMenus::Actions actions;
    actions.implementPreset = [](int) {};
    actions.allOn = [] {};
    actions.allOff = [] {};
    actions.registerHotKeys = [] {};
    menus.setActions(std::move(actions));
    QMenu statusSubMenu(u"Presets"_s);
    menus.setStatusPresetSubMenu(&statusSubMenu);
    QComboBox settingsPopUp;
    menus.setSettingsPresetPullDown(&settingsPopUp);
    menus.setSoundTriggerPresetPopUp(&settingsPopUp);
    std::array<std::unique_ptr<QComboBox>, PresetMenus::HotKeyCount> hotKeys;
    QList<QComboBox *> popUps;
    for (auto &popUp : hotKeys) {
        popUp = std::make_unique<QComboBox>();
        popUps.append(popUp.get());
    }
    menus.setHotKeyPopUps(popUps);

    QElapsedTimer clock;
    clock.start();
    menus.populatePresetPullDown();
    const double first = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    menus.populatePresetPullDown();
    const double again = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (hotKeys[0]->currentText() != u"Preset %1"_s.arg(count - 1) || settingsPopUp.currentIndex() != count - 1)
        std::printf("the stored choices were not selected again\n");
    return {first, again};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int smaller = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50000;
    const int larger = smaller * 4;
    const Figures small = fill(smaller);
    const Figures large = fill(larger);
    std::printf("populatePresetPullDown, %6d presets: %9.1f ms filled, %9.1f ms filled again\n", smaller,
                small.firstMs, small.againMs);
    std::printf("populatePresetPullDown, %6d presets: %9.1f ms filled, %9.1f ms filled again\n", larger,
                large.firstMs, large.againMs);
    std::printf("4x the presets: %.2fx the time to fill, %.2fx to fill again (linear: 4x)\n",
                large.firstMs / small.firstMs, large.againMs / small.againMs);
    return 0;
}
