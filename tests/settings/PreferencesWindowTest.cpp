// The preferences window: each control shows its setting (stored, else registered)
// when the window is shown and stores the user's change in the setting's own kind;
// showing stores nothing. "Assign hotkeys..." opens the hot-key tab, other parts add
// tabs, and the application menu reaches the window with Ctrl+,.
#include "app/ApplicationShell.h"
#include "foundation/UserDefaults.h"
#include "hotkeys/HotKeyController.h"
#include "settings/PreferencesWindow.h"
#include "settings/RegisteredDefaults.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The members are declared in dependency order: the window uses the defaults and the defaults
// write into the temporary folder, so destruction in reverse takes the window down first and the
// folder last. The two pointers stay empty until SetUp, since the path is only known once the
// folder exists.
class PreferencesWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(u"defaults.plist"_s));
        // The registered values go in before the window is built, and the window is left hidden,
        // so a test can still store settings of its own ahead of the first showing.
        RegisteredDefaults::registerApplicationDefaults(*defaults);
        window = std::make_unique<PreferencesWindow>(*defaults);
    }

    // The control whose form row is labelled `label`, or whose own text is `label`.
    template <typename Control>
    Control *control(const QString &label) const
    {
        for (Control *candidate : window->findChildren<Control *>()) {
            // Check boxes and other buttons carry their own text; for a control that is no button
            // the cast gives null and the search goes on to the labels.
            if (const auto *box = qobject_cast<QAbstractButton *>(candidate); box && box->text() == label)
                return candidate;
            // A form row ties its label to its field as a buddy, so comparing the buddy pointer
            // finds the field without relying on object names.
            for (const QLabel *buddy : window->findChildren<QLabel *>())
                if (buddy->text() == label && buddy->buddy() == candidate)
                    return candidate;
        }
        // This marks the test as failed but does not stop it, so the caller has to check the
        // pointer before using it.
        ADD_FAILURE() << "no control " << label.toStdString();
        return nullptr;
    }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<PreferencesWindow> window;
};

TEST_F(PreferencesWindowTest, ControlsShowTheirSettingsAndStoreTheUsersChangesInTheirKind)
{
    // Three settings are stored and differ from what an empty store would give; heartbeatSpeed,
    // presetTransition and groupPowerStateBasedOn are left alone, so their controls must show the
    // registered 1.0, "0.5" and 1.
    defaults->setValue(u"badgeIcon"_s, true);
    defaults->setValue(u"manualIPAddresses"_s, u"127.0.0.10, 127.0.0.11"_s);
    defaults->setValue(u"colourPickerType"_s, 1);
    const PlistDict before = defaults->storedSnapshot();
    window->show();
    EXPECT_EQ(defaults->storedSnapshot(), before) << "showing the window stored something";

    auto *heartbeat = control<QDoubleSpinBox>(u"Lamp polling speed:"_s);
    auto *presetTransition = control<QDoubleSpinBox>(u"Preset transition:"_s);
    auto *badge = control<QCheckBox>(u"Show the number of lit lamps on the icon"_s);
    auto *picker = control<QComboBox>(u"Strip colour controls:"_s);
    auto *addresses = control<QLineEdit>(u"Lamp addresses:"_s);
    auto *groupPower = control<QComboBox>(u"A group shows as on when:"_s);
    // All six lookups run before this check, so one run reports every label that was not found.
    ASSERT_TRUE(heartbeat && presetTransition && badge && picker && addresses && groupPower);
    EXPECT_DOUBLE_EQ(heartbeat->value(), 1.0);
    EXPECT_DOUBLE_EQ(presetTransition->value(), 0.5);
    EXPECT_TRUE(badge->isChecked());
    EXPECT_EQ(picker->currentData().toInt(), 1);
    EXPECT_EQ(addresses->text(), u"127.0.0.10, 127.0.0.11"_s);
    EXPECT_EQ(groupPower->currentData().toInt(), 1);

    heartbeat->setValue(2.5);
    presetTransition->setValue(1.5);
    // The box was checked from the stored true, so one click turns it off and false is expected
    // below.
    badge->click();
    picker->setCurrentIndex(0);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // emits it to stand in for the user. The same holds for editingFinished after setText.
    Q_EMIT picker->activated(0);
    addresses->setText(u"127.0.0.12"_s);
    Q_EMIT addresses->editingFinished();
    EXPECT_EQ(defaults->storedValue(u"heartbeatSpeed"_s), PlistValue(2.5));
    // Registered as text, kept as text.
    EXPECT_EQ(defaults->storedValue(u"presetTransition"_s), PlistValue(u"1.5"_s));
    EXPECT_EQ(defaults->storedValue(u"badgeIcon"_s), PlistValue(false));
    EXPECT_EQ(defaults->storedValue(u"colourPickerType"_s), PlistValue(0));
    EXPECT_EQ(defaults->storedValue(u"manualIPAddresses"_s), PlistValue(u"127.0.0.12"_s));

    // Changed elsewhere (an import, say): the next showing reads it again.
    window->hide();
    // The window is hidden at this point, because the stored value is read on showing and a second
    // show of a visible window would bring no new reading.
    defaults->setValue(u"heartbeatSpeed"_s, 4.0);
    window->show();
    EXPECT_DOUBLE_EQ(heartbeat->value(), 4.0);
}

TEST_F(PreferencesWindowTest, ThePresetPlaceholderStoresNoSoundTriggerPreset)
{
    QComboBox *presets = window->presetPopUp();
    // This item is added without data, unlike the presets below that carry 0 and 1, so choosing it
    // gives the window no preset number to store.
    presets->addItem(u"No presets yet"_s);
    window->show();
    Q_EMIT presets->activated(0);
    EXPECT_FALSE(defaults->isStored(u"soundTriggerPreset"_s));
    presets->clear();
    presets->addItem(u"Reading"_s, 0);
    presets->addItem(u"Film"_s, 1);
    presets->setCurrentIndex(1);
    Q_EMIT presets->activated(1);
    EXPECT_EQ(defaults->storedValue(u"soundTriggerPreset"_s), PlistValue(1));
}

TEST_F(PreferencesWindowTest, HotKeyTabHoldsTheKeysInOrderAndOtherTabsCanBeAdded)
{
    ASSERT_EQ(window->hotKeyPopUps().size(), static_cast<qsizetype>(HotKeyController::KeyCount));
    EXPECT_EQ(window->hotKeyPopUps().first()->objectName(), u"f1clip"_s);
    // Only eight pop-ups stand before f13clip, so a position in the list cannot be turned into a
    // key number by adding one.
    EXPECT_EQ(window->hotKeyPopUps().at(8)->objectName(), u"f13clip"_s);
    EXPECT_EQ(window->hotKeyPopUps().last()->objectName(), u"f19clip"_s);
    QStringList modifiers;
    for (int i = 0; i < window->modifierPopUp()->count(); ++i)
        modifiers.append(window->modifierPopUp()->itemText(i));
    EXPECT_EQ(modifiers, (QStringList{u"none"_s, u"control"_s, u"alt"_s, u"command"_s, u"shift"_s}));

    // Created without a parent; once inserted, the tab widget owns it, so the test does not delete
    // it.
    auto *location = new QWidget;
    const int index = window->addTab(location, u"Location"_s);
    EXPECT_EQ(window->tabView()->widget(index), location);
    // Nothing has shown the window so far and the first tab is selected, so both the visibility
    // and the current tab checked below must come from showHotkeys.
    window->tabView()->setCurrentIndex(0);
    window->showHotkeys();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->tabView()->currentWidget(), window->hotKeyTab());
}

TEST(PreferencesMenuTest, TheApplicationMenuOffersPreferencesBeforeQuit)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(u"defaults.plist"_s));
    QWidget controlWindow;
    ApplicationShell shell(&controlWindow, defaults);
    QMenuBar bar;
    shell.addApplicationMenuTo(&bar);
    const QList<QAction *> items = bar.actions().first()->menu()->actions();
    // This stops the test on a wrong count, since the checks below index the list directly.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.at(0), shell.preferencesAction());
    EXPECT_EQ(items.at(0)->shortcut(), QKeySequence(u"Ctrl+,"_s));
    EXPECT_TRUE(items.at(1)->isSeparator());
    EXPECT_EQ(items.at(2), shell.quitAction());
}

} // namespace
