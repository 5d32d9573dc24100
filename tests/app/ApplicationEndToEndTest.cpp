// Glowmere as a whole against simulated lamps on loopback, on a real X server: the
// assembled objects in this process (first build, power click, layout switch, end of a
// resize), then the real program, clicked with xdotool where the same window puts the
// first lamp's power button, and ended with SIGTERM.
#include "app/ApplicationShell.h"
#include "app/ControlWindow.h"
#include "app/MainInterface.h"
#include "app/NavigationBar.h"
#include "app/PopoverSet.h"
#include "app/StatusItem.h"
#include "app/Throbber.h"
#include "colour/AppPopover.h"
#include "colour/ColourPickerView.h"
#include "colour/RBButtonBackground.h"
#include "colour/RBColorWell.h"
#include "colour/RBColourPicker.h"
#include "colour/SliderCell.h"
#include "colour/XQCircularSlider.h"
#include "colour/whitenessSliderCell.h"
#include "effects/EffectStore.h"
#include "effects/LightingEffectManager.h"
#include "engine/LifxMessage.h"
#include "engine/LifxUnits.h"
#include "foundation/UserDefaults.h"
#include "panel/ControlPanelHost.h"
#include "panel/ControlStripView.h"
#include "panel/LampControlStrip.h"
#include "panel/LayoutManager.h"
#include "panel/ManualController.h"
#include "panel/StripTag.h"
#include "panel/StripType.h"
#include "platform/MicListener.h"
#include "presets/PresetController.h"
#include "presets/PresetManagementWindow.h"
#include "presets/PresetMenus.h"
#include "settings/PreferencesWindow.h"
#include "tests/app/ApplicationProcess.h"
#include "tests/app/SimulatedLampSettings.h"
#include "tools/lampsim/LampSimulator.h"
#include "tools/lampsim/SimFleet.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <csignal>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLampCount = 2;

class ApplicationEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QCoreApplication::setApplicationName(u"Glowmere"_s);
        ASSERT_TRUE(config.isValid());
        ASSERT_TRUE(sim.start());
        settingsFile = config.filePath(u"Glowmere/Glowmere.plist"_s);
        QString error;
        ASSERT_TRUE(AppTest::seedSimulatedLamps(sim, kLampCount, settingsFile, &error)) << error.toStdString();
    }

    // The number of LIGHT_SETPOWER datagrams the lamps have received.
    qsizetype powerCommands() const { return sim.received(LifxMessage::LightSetPower).size(); }

    QTemporaryDir config;
    QString settingsFile;
    LampSimulator sim;
};

QAbstractButton *powerButtonOf(const LampControlStrip *strip)
{
    const ControlStripView *view = strip ? strip->getControlStripView() : nullptr;
    return view ? qobject_cast<QAbstractButton *>(view->controlWithTag(StripTag::PowerButton)) : nullptr;
}

bool looksDrawn(const QImage &shot)
{
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            colours.insert(shot.pixel(x, y));
    return colours.size() > 20;
}

// Runs a short X client program and answers its standard output, or none when it fails.
std::optional<QString> runX(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

TEST_F(ApplicationEndToEnd, TheAssembledApplicationBuildsItsPanelAndCommandsTheLamps)
{
    UserDefaults defaults(settingsFile);
    auto glowmere = std::make_unique<MainInterface>(defaults, MainInterface::engineOptionsFrom(defaults));
    ManualController &controller = glowmere->controller();
    QSignalSpy builds(&controller, &ManualController::setUpCompleted);
    glowmere->start();

    // Launching starts the first build, which waits (spinning) until the lamps answer.
    EXPECT_TRUE(controller.attemptedSetUp());
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.collection().size() == kLampCount; }, 20000));
    EXPECT_TRUE(glowmere->window().isVisible());
    EXPECT_EQ(glowmere->window().windowTitle(), u"Glowmere manual control panel"_s);
    EXPECT_FALSE(glowmere->throbber().isVisible());
    EXPECT_TRUE(glowmere->navigationBar().toggle(ManualController::Lamps)->isChecked());
    EXPECT_EQ(defaults.storedValue(u"heartbeatSpeed"_s).toReal(), 10.0); // the user's own value wins
    EXPECT_FALSE(defaults.isStored(u"defaultTransition"_s));              // registered, never stored
    QStringList effects;
    for (const PlistDict &effect : EffectStore(defaults).effects())
        effects.append(effect.string(u"name"_s));
    EXPECT_EQ(effects.size(), 4) << effects.join(u", "_s).toStdString(); // the built-ins, added by the build

    // The status menu: "Show manual control", "Presets", then one entry per strip.
    QStringList entries;
    for (const QAction *action : glowmere->shell().statusItem()->menu()->actions())
        if (!action->isSeparator())
            entries.append(action->text());
    ASSERT_EQ(entries.size(), 2 + kLampCount) << entries.join(u" | "_s).toStdString();
    EXPECT_EQ(entries.at(0), u"Show manual control"_s);
    EXPECT_EQ(entries.at(1), u"Presets"_s);

    ASSERT_TRUE(QTest::qWaitForWindowExposed(&glowmere->window()));
    EXPECT_TRUE(looksDrawn(glowmere->window().grab().toImage()));

    // A click on a strip's power button reaches its lamp.
    QAbstractButton *power = powerButtonOf(controller.collection().first());
    ASSERT_NE(power, nullptr);
    const qsizetype before = powerCommands();
    QTest::mouseClick(power, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return powerCommands() > before; }, 5000));

    // Renaming through the shared pop-over: the new name reaches the lamp.
    LampControlStrip *first = controller.collection().first();
    auto *rename = qobject_cast<QAbstractButton *>(first->getControlStripView()->controlWithTag(StripTag::RenameButton));
    ASSERT_NE(rename, nullptr);
    QTest::mouseClick(rename, Qt::LeftButton);
    AppPopover *popover = glowmere->shell().popovers().reNamePopover();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popover->isVisible(); }, 2000));
    auto *field = popover->findChild<QLineEdit *>();
    ASSERT_NE(field, nullptr);
    field->setText(u"Reading lamp"_s);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popover->isVisible(); }, 2000));
    EXPECT_EQ(first->objectForKey(RecordKeys::labelKey).toString(), u"Reading lamp"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sim.received(LifxMessage::DeviceSetLabel).isEmpty(); }, 5000));

    // A click on a strip's colour well opens the shared picker beside it; a click on the
    // wheel reaches the lamp.
    RBColorWell *well = first->getColourWell();
    ASSERT_NE(well, nullptr);
    QTest::mouseClick(well, Qt::LeftButton, {}, well->rect().center());
    AppPopover *pickerPopover = glowmere->shell().popovers().newColourPickerPopover();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pickerPopover->isVisible(); }, 2000));
    RBColourPicker &picker = glowmere->colourPicker();
    EXPECT_EQ(pickerPopover->contentView(), picker.view());
    EXPECT_EQ(pickerPopover->contentSize(), picker.view()->size());
    EXPECT_EQ(picker.delegate(), well);
    const QRect wellArea(well->mapToGlobal(QPoint(0, 0)), well->size());
    const QRect pickerArea = pickerPopover->frameGeometry();
    EXPECT_FALSE(pickerArea.intersects(wellArea));
    EXPECT_LT(std::max({pickerArea.left() - wellArea.right(), wellArea.left() - pickerArea.right(),
                        pickerArea.top() - wellArea.bottom(), wellArea.top() - pickerArea.bottom()}),
              40);
    const qsizetype coloursBefore = sim.received(LifxMessage::LightSetColor).size();
    QTest::mouseClick(picker.coloursButton(), Qt::LeftButton);
    QTest::mouseClick(picker.mainSlider(), Qt::LeftButton, {}, QPoint(100, 13));
    EXPECT_NEAR(well->color().hueComponent(), 0.25f, 0.01f);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sim.received(LifxMessage::LightSetColor).size() > coloursBefore; }, 5000));
    pickerPopover->performClose();
    // A strip's "Add / edit effects..." brings up the effects window with the stored effects.
    const std::unique_ptr<QMenu> effectMenu(first->newEffectMenu(nullptr));
    QAction *editEffects = nullptr;
    for (QAction *action : effectMenu->actions())
        if (action->text() == u"Add / edit effects..."_s)
            editEffects = action;
    ASSERT_NE(editEffects, nullptr);
    editEffects->trigger();
    LightingEffectManager &effectsManager = glowmere->effectsManager();
    EXPECT_TRUE(effectsManager.mainWindow()->isVisible());
    EXPECT_EQ(effectsManager.tableView()->model()->rowCount(), 4);
    effectsManager.mainWindow()->close();

    // Each category toggle rebuilds the panel, its band coloured while it is on.
    QToolButton *groups = glowmere->navigationBar().toggle(ManualController::Groups);
    const qsizetype buildsBeforeToggle = builds.size();
    QTest::mouseClick(groups, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return builds.size() > buildsBeforeToggle; }, 5000));
    EXPECT_TRUE(glowmere->navigationBar().toggleBackground(ManualController::Groups)->coloured());
    EXPECT_GT(controller.countGroupStrips(), 0);

    // A group strip's drill-down slides the bar out to the back button and the
    // description; the back button slides it in again and restores the strips.
    NavigationBar &bar = glowmere->navigationBar();
    const LampControlStrip *group = nullptr;
    for (const LampControlStrip *strip : controller.collection())
        if (strip->type() == StripType::Group)
            group = strip;
    ASSERT_NE(group, nullptr);
    auto *drillDown = qobject_cast<QAbstractButton *>(group->getControlStripView()->controlWithTag(StripTag::DrillDownButton));
    ASSERT_NE(drillDown, nullptr);
    QTest::mouseClick(drillDown, Qt::LeftButton);
    EXPECT_TRUE(bar.isSlidOut());
    EXPECT_TRUE(bar.description()->text().startsWith(u"viewing lamps in group "_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.backButton()->isVisible() && bar.backButton()->x() == 3; }, 2000));
    QTest::mouseClick(bar.backButton(), Qt::LeftButton);
    EXPECT_FALSE(bar.isSlidOut());
    EXPECT_EQ(controller.countLightStrips(), kLampCount); // the lamps and groups again (more
    EXPECT_GT(controller.countGroupStrips(), 0);           // groups may have been learnt meanwhile)
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar.backButton()->isVisible() && groups->isVisible(); }, 2000));

    QTest::mouseClick(groups, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.countGroupStrips() == 0; }, 5000));
    EXPECT_FALSE(glowmere->navigationBar().toggleBackground(ManualController::Groups)->coloured());

    // The layout control makes every strip anew from the box template.
    const QList<LampControlStrip *> classic = controller.collection();
    QAbstractButton *box = glowmere->navigationBar().layoutControl()->button(2);
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.collection().size() == kLampCount; }, 5000));
    EXPECT_EQ(glowmere->layoutManager().theme(), 2);
    for (const LampControlStrip *strip : controller.collection())
        EXPECT_FALSE(classic.contains(strip));
    EXPECT_EQ(defaults.storedValue(u"currentTheme"_s).toInteger(), 0); // the drill-down's save; the switch stores nothing

    // The end of the user's resizing stores the box layout's size and rebuilds once.
    const qsizetype buildsBefore = builds.size();
    Q_EMIT glowmere->window().liveResizeEnded();
    ASSERT_TRUE(QTest::qWaitFor([&] { return builds.size() > buildsBefore; }, 5000));
    QTest::qWait(100); // no second rebuild follows: nothing marks its absence
    EXPECT_EQ(builds.size(), buildsBefore + 1);
    EXPECT_EQ(defaults.storedValue(u"currentTheme"_s).toInteger(), 2);
    EXPECT_TRUE(defaults.isStored(u"boxWindowState"_s));

    // Quitting stores the window state and ends the loop through the shell.
    bool terminated = false;
    glowmere->shell().setTerminate([&] { terminated = true; });
    glowmere->shell().quit();
    EXPECT_TRUE(terminated);
}

// The assembled application, started against the fixture's lamps and waited for until
// its window shows their strips.
std::unique_ptr<MainInterface> startedApplication(UserDefaults &defaults)
{
    auto glowmere = std::make_unique<MainInterface>(defaults, MainInterface::engineOptionsFrom(defaults));
    glowmere->start();
    if (!QTest::qWaitFor([&] { return glowmere->controller().collection().size() == kLampCount; }, 20000)
        || !QTest::qWaitForWindowExposed(&glowmere->window()))
        return nullptr;
    glowmere->shell().setTerminate([] {});
    return glowmere;
}

int simIndexOf(const LampSimulator &sim, const LampControlStrip *strip)
{
    for (int index = 0; index < kLampCount; ++index)
        if (EngineRoom::getIDFromMAC(sim.state(index).target) == strip->getID())
            return index;
    return -1;
}

// Switches every category toggle on and waits for the build that shows them all.
bool showAllCategories(MainInterface &glowmere)
{
    ManualController &controller = glowmere.controller();
    // The two groups, the location and the tag are known first: the polls for them share
    // the queue with the lamps' state polls, and a group learnt after a build waits for
    // the next one.
    EngineRoom &engine = glowmere.engine();
    const auto known = [](const std::optional<PlistArray> &records) { return records ? records->size() : 0; };
    if (!QTest::qWaitFor([&] {
            return known(engine.groupsArray()) >= 2 && known(engine.locationssArray()) >= 1
                   && known(engine.tagsArray()) >= 1;
        }, 15000))
        return false;
    for (const auto category : {ManualController::Groups, ManualController::Locations, ManualController::Tags,
                                ManualController::All}) {
        QToolButton *toggle = glowmere.navigationBar().toggle(category);
        if (!toggle->isChecked())
            QTest::mouseClick(toggle, Qt::LeftButton);
    }
    return QTest::qWaitFor([&] { return controller.countGroupStrips() >= 4 && controller.collection().size() >= 7; },
                           10000);
}

TEST_F(ApplicationEndToEnd, EveryClickCountsAndTheControlsFollowTheLamps)
{
    UserDefaults defaults(settingsFile);
    const auto glowmere = startedApplication(defaults);
    ASSERT_NE(glowmere, nullptr);
    ManualController &controller = glowmere->controller();
    LampControlStrip *strip = controller.collection().first();
    ControlStripView *view = strip->getControlStripView();

    // A click on the colour well opens the picker as a visible pop-over, and takes nothing
    // from the next click.
    RBColorWell *well = view->colourWell();
    ASSERT_NE(well, nullptr);
    QTest::mouseClick(well, Qt::LeftButton);
    if (QWidget *popup = QApplication::activePopupWidget()) {
        EXPECT_EQ(popup, glowmere->shell().popovers().newColourPickerPopover());
        EXPECT_TRUE(popup->isVisible());
    }
    const qsizetype before = powerCommands();
    QTest::mouseClick(powerButtonOf(strip), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return powerCommands() > before; }, 5000))
        << "the click after the well's did not reach the power button";

    // A press held on the brightness slider's groove: the lamp ends at the slider's value.
    auto *slider = qobject_cast<QSlider *>(view->controlWithTag(StripTag::BrightnessSlider));
    ASSERT_NE(slider, nullptr);
    const int index = simIndexOf(sim, strip);
    ASSERT_GE(index, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !strip->isUnderEmbargo(); }, 10000))
        << "the power click's embargo never lifted";
    const int start = slider->value();
    const bool upwards = start < (slider->minimum() + slider->maximum()) / 2;
    // The vertical slider's maximum is at its top.
    const QPoint groove(slider->width() / 2, upwards ? 3 : slider->height() - 4);
    QTest::mousePress(slider, Qt::LeftButton, {}, groove);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(slider->value() - start) >= 3 * slider->pageStep(); }, 5000))
        << "the held press did not repeat";
    QTest::mouseRelease(slider, Qt::LeftButton, {}, groove);
    const int held = slider->value();
    const quint16 wanted = LifxUnits::wireColourFromApp(0, 0, held, 0, 0).brightness;
    EXPECT_TRUE(QTest::qWaitFor([&] { return sim.state(index).brightness == wanted; }, 5000))
        << "the lamp stayed at " << sim.state(index).brightness << ", the slider's " << held << " is " << wanted;

    // After a layout switch the whiteness bar of every new strip runs from its lamp's hue.
    QTest::mouseClick(glowmere->navigationBar().layoutControl()->button(1), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return controller.collection().size() == kLampCount
                   && controller.collection().first()->getControlStripView()->objectName() == u"HorizontalControl"_s;
        },
        5000));
    for (const LampControlStrip *shown : controller.collection()) {
        const QWidget *whiteness = shown->getControlStripView()->controlWithTag(StripTag::WhitenessSlider);
        const auto *cell = qobject_cast<whitenessSliderCell *>(SliderCell::cellOf(whiteness));
        ASSERT_NE(cell, nullptr);
        EXPECT_NEAR(cell->saturatedHueComponent(), sim.state(simIndexOf(sim, shown)).hue / 65535.0, 0.001);
    }
}

TEST_F(ApplicationEndToEnd, RenamingATagStripShowsTheLegacyAlert)
{
    UserDefaults defaults(settingsFile);
    const auto glowmere = startedApplication(defaults);
    ASSERT_NE(glowmere, nullptr);
    ManualController &controller = glowmere->controller();
    QTest::mouseClick(glowmere->navigationBar().toggle(ManualController::Tags), Qt::LeftButton);
    const LampControlStrip *tag = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const LampControlStrip *strip : controller.collection())
                if (strip->type() == StripType::Tag)
                    tag = strip;
            return tag != nullptr;
        },
        10000));
    auto *rename = qobject_cast<QAbstractButton *>(tag->getControlStripView()->controlWithTag(StripTag::RenameButton));
    ASSERT_NE(rename, nullptr);

    // The alert is modal: it is read and answered from the event loop it runs.
    QString title;
    Qt::TextFormat format = Qt::AutoText;
    QTimer answer;
    answer.setInterval(50);
    QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            title = box->text();
            format = box->textFormat();
            box->done(0);
        }
    });
    answer.start();
    QTest::mouseClick(rename, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !title.isEmpty(); }, 5000)) << "no alert was shown";
    answer.stop();
    EXPECT_EQ(title, u"Legacy functionality"_s);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_FALSE(glowmere->shell().popovers().reNamePopover()->isVisible());
}

// Two presets of both lamps, "Night" and "Dusk", and the lamps' identifiers.
QStringList storeNightAndDusk(UserDefaults &defaults, const LampSimulator &sim)
{
    QStringList lampIDs;
    PlistArray strips;
    for (int index = 0; index < kLampCount; ++index) {
        lampIDs.append(EngineRoom::getIDFromMAC(sim.state(index).target));
        PlistDict entry;
        entry.insert(u"id"_s, lampIDs.last());
        entry.insert(u"brightness"_s, 100);
        strips.append(entry);
    }
    PlistArray presets;
    for (const QString &name : {u"Night"_s, u"Dusk"_s}) {
        PlistDict preset;
        preset.insert(u"name"_s, name);
        preset.insert(u"ID"_s, name == u"Night"_s ? u"20240101200000"_s : u"20240101180000"_s);
        preset.insert(u"strips"_s, strips.deepCopy());
        presets.append(preset);
    }
    defaults.setValue(u"presets"_s, presets);
    return lampIDs;
}

TEST_F(ApplicationEndToEnd, TheLampsAffectedGoIntoThePresetTheChoiceWasOpenedFor)
{
    UserDefaults defaults(settingsFile);
    const QStringList lampIDs = storeNightAndDusk(defaults, sim);
    const auto glowmere = startedApplication(defaults);
    ASSERT_NE(glowmere, nullptr);
    ManualController &controller = glowmere->controller();
    PresetManagementWindow &management = glowmere->presets().managementWindow();
    AppPopover *popover = glowmere->shell().popovers().presetInclusionPopover();

    management.selectRow(0); // "Night"
    QTest::mouseClick(management.inclusionButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popover->isVisible(); }, 2000));
    LampControlStrip *second = controller.getStripWithID(lampIDs.at(1));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isSelected());
    second->setSelected(false);

    // Another row chosen and the strips asked to be made anew (a layout switch) while
    // the pop-over is open: the rebuild waits, and the ticks stay.
    management.selectRow(1);
    controller.refreshSetUpUsingRecycling(false);
    ASSERT_EQ(controller.getStripWithID(lampIDs.at(1)), second);
    EXPECT_FALSE(second->isSelected());
    EXPECT_TRUE(controller.getStripWithID(lampIDs.at(0))->isSelected());

    QPushButton *apply = nullptr;
    for (QPushButton *button : popover->findChildren<QPushButton *>())
        if (button->text() == u"Apply"_s)
            apply = button;
    ASSERT_NE(apply, nullptr);
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_FALSE(popover->isVisible());
    const PlistArray presets = defaults.value(u"presets"_s).toArray();
    PlistArray wanted;
    wanted.append(true);
    wanted.append(false);
    EXPECT_EQ(presets.at(0).toDict().array(u"inclusion"_s), wanted);
    EXPECT_FALSE(presets.at(1).toDict().contains(u"inclusion"_s));
    EXPECT_EQ(presets.at(1).toDict().array(u"strips"_s).size(), kLampCount);
}

TEST_F(ApplicationEndToEnd, ASoundRecallsThePresetThePreferencesShow)
{
    UserDefaults defaults(settingsFile);
    storeNightAndDusk(defaults, sim);
    const auto glowmere = startedApplication(defaults);
    ASSERT_NE(glowmere, nullptr);
    ManualController &controller = glowmere->controller();
    QComboBox *shown = glowmere->preferences().presetPopUp();
    const struct
    {
        const char *what;
        std::optional<int> stored;
        int expected;
    } cases[] = {{"nothing stored: the first", std::nullopt, 0},
                 {"the second", 1, 1},
                 {"none, after its preset was deleted", -1, -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.stored)
            defaults.setValue(u"soundTriggerPreset"_s, *c.stored);
        else
            defaults.removeValue(u"soundTriggerPreset"_s);
        glowmere->presets().menus().populatePresetPullDown();
        EXPECT_EQ(shown->currentIndex(), c.expected);
        controller.setLastSelectedPreset(-1);
        Q_EMIT glowmere->micListener().soundTriggered();
        EXPECT_EQ(controller.lastSelectedPreset(), c.expected);
    }
}

TEST_F(ApplicationEndToEnd, TheWindowFitsItsStripsAndItsScrollBarLeavesThemWhole)
{
    UserDefaults defaults(settingsFile);
    const auto glowmere = startedApplication(defaults);
    ASSERT_NE(glowmere, nullptr);
    ManualController &controller = glowmere->controller();
    ASSERT_TRUE(showAllCategories(*glowmere));
    QScrollArea *scroller = glowmere->controlPanelHost().scrollView();
    const auto stripsWidth = [&] {
        int width = 0;
        for (const LampControlStrip *strip : controller.collection())
            width += strip->getControlStripView()->width();
        return width;
    };
    const QWidget *firstView = controller.collection().first()->getControlStripView();

    // Classic: as wide as the strips side by side, as high as one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return glowmere->window().width() == stripsWidth(); }, 5000))
        << glowmere->window().width() << " wide for strips " << stripsWidth() << " wide";
    EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible());
    EXPECT_EQ(scroller->viewport()->height(), firstView->height());

    // A window narrower than its strips: the scroll bar shows below them, not over them.
    PlistDict narrow;
    narrow.insert(u"width"_s, 600.0);
    narrow.insert(u"height"_s, 400.0);
    defaults.setValue(u"classicWindowState"_s, narrow);
    controller.refreshSetUpUsingRecycling(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return scroller->horizontalScrollBar()->isVisible(); }, 5000));
    EXPECT_EQ(glowmere->window().width(), 600);
    EXPECT_EQ(scroller->viewport()->height(), firstView->height()) << "the scroll bar covers the strips";

    // Stacked: as wide as one strip.
    QTest::mouseClick(glowmere->navigationBar().layoutControl()->button(3), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return controller.collection().first()->getControlStripView()->objectName() == u"thinControl"_s; },
        5000));
    const int thinWidth = controller.collection().first()->getControlStripView()->width();
    EXPECT_TRUE(QTest::qWaitFor([&] { return glowmere->window().width() == thinWidth; }, 5000))
        << glowmere->window().width() << " wide for strips " << thinWidth << " wide";
}

// Where the first lamp's power button sits in the control window, as this process
// lays the same window out from the same settings and lamps; none when it cannot.
std::optional<QPoint> powerButtonPlace(const QString &settingsFile, QSize *windowSize)
{
    UserDefaults defaults(settingsFile);
    MainInterface twin(defaults, MainInterface::engineOptionsFrom(defaults));
    twin.start();
    ManualController &controller = twin.controller();
    if (!QTest::qWaitFor([&] { return controller.collection().size() == kLampCount; }, 20000))
        return std::nullopt;
    if (!QTest::qWaitForWindowExposed(&twin.window()))
        return std::nullopt;
    const QAbstractButton *power = powerButtonOf(controller.collection().first());
    if (!power)
        return std::nullopt;
    // The strips glide to their places: wait until the button has stopped.
    QPoint place = power->mapTo(&twin.window(), power->rect().center());
    for (int still = 0; still < 3;) {
        QTest::qWait(100); // a sample of the button's place
        const QPoint now = power->mapTo(&twin.window(), power->rect().center());
        still = now == place ? still + 1 : 0;
        place = now;
    }
    *windowSize = twin.window().size();
    twin.shell().setTerminate([] {});
    return place;
}

TEST_F(ApplicationEndToEnd, TheProgramTogglesALampOnAClickAndEndsCleanlyOnSigterm)
{
    // A copy of the settings for the twin: it must not write the program's file.
    QTemporaryDir twinDir;
    const QString twinFile = twinDir.filePath(u"Glowmere.plist"_s);
    ASSERT_TRUE(QFile::copy(settingsFile, twinFile));
    QSize windowSize;
    const std::optional<QPoint> place = powerButtonPlace(twinFile, &windowSize);
    ASSERT_TRUE(place.has_value());

    QProcess application;
    ASSERT_TRUE(AppTest::startApplication(application, config.path(), {{u"GLOWMERE_CONSOLE_TEE"_s, u"1"_s}}));

    // The window is found by its title once it is mapped, and has its strips once the
    // layout has sized it as the twin's.
    QString windowID;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto found = runX(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--name"_s,
                                                   u"^Glowmere manual control panel$"_s});
            windowID = found ? found->section(u'\n', 0, 0) : QString();
            return !windowID.isEmpty();
        },
        20000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto geometry = runX(u"xdotool"_s, {u"getwindowgeometry"_s, windowID});
            return geometry && geometry->contains(u"%1x%2"_s.arg(windowSize.width()).arg(windowSize.height()));
        },
        20000))
        << "the window never took the twin's size " << windowSize.width() << "x" << windowSize.height();
    QTest::qWait(1000); // the strips glide to their places

    // On a loaded machine the strips may still be gliding when the first click lands: a
    // click that reached no button is made again, a few times at most.
    sim.clearLog();
    bool toggled = false;
    for (int attempt = 0; attempt < 3 && !toggled; ++attempt) {
        ASSERT_TRUE(runX(u"xdotool"_s, {u"mousemove"_s, u"--window"_s, windowID, QString::number(place->x()),
                                        QString::number(place->y()), u"click"_s, u"1"_s}));
        toggled = QTest::qWaitFor([&] { return powerCommands() > 0; }, 4000);
    }
    EXPECT_TRUE(toggled) << "no LIGHT_SETPOWER after the click";

    // The user widens the window: once the resizing has ended the new width is stored.
    const int wider = windowSize.width() + 120;
    ASSERT_TRUE(runX(u"xdotool"_s, {u"windowsize"_s, windowID, QString::number(wider),
                                    QString::number(windowSize.height())}));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const PlistValue state = UserDefaults(settingsFile).storedValue(u"classicWindowState"_s);
            return state.toDict().value(u"width"_s).toReal() == wider;
        },
        5000))
        << "the end of the resize did not store the window's width";

    ::kill(static_cast<pid_t>(application.processId()), SIGTERM);
    ASSERT_TRUE(application.waitForFinished(20000));
    EXPECT_EQ(application.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(application.exitCode(), 0);

    UserDefaults stored(settingsFile);
    EXPECT_EQ(stored.storedValue(u"currentTheme"_s).toInteger(), 0);
    EXPECT_TRUE(stored.isStored(u"classicWindowState"_s));
    EXPECT_TRUE(stored.isStored(u"knownIPs"_s));
    EXPECT_TRUE(stored.isStored(u"manualIPAddresses"_s));
    EXPECT_FALSE(stored.isStored(u"defaultTransition"_s));
}

} // namespace
