/*
 * Builds three tabs of settings controls, once, in the constructor, and ties most of the controls
 * to user defaults through one DefaultsBindings object. The stored values are read again by its
 * reload(), which runs each time the window is shown or brought forward. The hot-key pop-ups, the
 * modifier and the preset pop-up get their working contents from outside, through the accessors. A
 * GlobalHotKeys object handed over later feeds the notes beside the key pop-ups, first by a full
 * pass over the keys and then by its signal.
 */
#include "settings/PreferencesWindow.h"

#include "colour/RBColorWell.h"
#include "engine/RecordKeys.h"
#include "foundation/UserDefaults.h"
#include "hotkeys/HotKeyController.h"
#include "panel/LampControlStrip.h"
#include "panel/ManualController.h"
#include "presets/PresetMenus.h"
#include "presets/PresetRecord.h"
#include "settings/DefaultsBindings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The box holds its value to the range and to two decimals: in a box from 0.1 to 10, setting 20
// shows 10 and setting 0.126 shows 0.13.
QDoubleSpinBox *numberBox(double minimum, double maximum, double step, const QString &suffix = QString())
{
    auto *box = new QDoubleSpinBox;
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    box->setDecimals(2);
    box->setSuffix(suffix);
    return box;
}

// A pop-up whose items carry the values of `choices` as their data.
QComboBox *choiceBox(const QList<std::pair<QString, int>> &choices)
{
    auto *popUp = new QComboBox;
    for (const auto &[title, value] : choices)
        popUp->addItem(title, value);
    return popUp;
}

// The label is disabled only to be drawn in the greyed text colour, and it wraps so that a long
// sentence does not widen the window.
QLabel *note(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setEnabled(false);
    return label;
}

} // namespace

// The bindings must exist before the tabs are made, since the General and Lamps pages bind their
// controls while they are being built. The pages are made without a parent and get their owner
// from addTab().
PreferencesWindow::PreferencesWindow(UserDefaults &defaults, QWidget *parent)
    : QWidget(parent, Qt::Window), m_bindings(new DefaultsBindings(defaults, this)), m_tabs(new QTabWidget)
{
    setWindowTitle(u"Preferences"_s);
    m_tabs->setObjectName(u"prefsTabView"_s);
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_tabs);
    m_tabs->addTab(makeGeneralTab(), u"General"_s);
    m_tabs->addTab(makeLampsTab(), u"Lamps"_s);
    // Kept as a pointer so that showHotkeys() can select the page itself and need not know its
    // index.
    m_hotKeyTab = makeHotKeyTab();
    m_tabs->addTab(m_hotKeyTab, u"Hot keys"_s);
}

// Nothing is deleted by hand: the bindings and the tab widget are children of this window, and the
// pages go with the tab widget.
PreferencesWindow::~PreferencesWindow() = default;

QWidget *PreferencesWindow::makeGeneralTab()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);

    auto *heartbeat = numberBox(0.1, 10, 0.1, u"×"_s);
    heartbeat->setToolTip(u"How much more often than usual the lamps are asked how they are"_s);
    m_bindings->bind(heartbeat, RecordKeys::heartbeatSpeedKey);
    form->addRow(u"Lamp polling speed:"_s, heartbeat);

    auto *transition = numberBox(0, 60, 0.1, u" s"_s);
    m_bindings->bind(transition, RecordKeys::defaultTransitionKey);
    form->addRow(u"Colour change transition:"_s, transition);

    auto *presetTransition = numberBox(0, 600, 0.5, u" s"_s);
    presetTransition->setToolTip(u"For presets without a transition of their own"_s);
    // Unlike the other number boxes this one is bound as text, the form in which the setting is
    // registered ("0.5").
    m_bindings->bind(presetTransition, PresetRecord::presetTransitionKey, DefaultsBindings::NumberAs::Text);
    form->addRow(u"Preset transition:"_s, presetTransition);

    auto *scrollSpeed = numberBox(0.1, 10, 0.1);
    m_bindings->bind(scrollSpeed, RBColorWell::ScrollSpeedKey);
    form->addRow(u"Scroll-wheel dimming speed:"_s, scrollSpeed);

    // The number beside each title is the setting's value, not its position in the list. Titles
    // can be reworded or reordered freely, but a changed number changes the meaning of settings
    // already stored.
    auto *picker = choiceBox({{u"Colour well and sliders"_s, 0}, {u"Sliders only"_s, 1}});
    m_bindings->bindItemData(picker, RBColorWell::ColourPickerTypeKey);
    form->addRow(u"Strip colour controls:"_s, picker);

    auto *groupPower = choiceBox({{u"Any of its lamps is on"_s, 0},
                                  {u"More than half of its lamps are on"_s, 1},
                                  {u"All of its lamps are on"_s, 2}});
    m_bindings->bindItemData(groupPower, RecordKeys::groupPowerStateBasedOnKey);
    form->addRow(u"A group shows as on when:"_s, groupPower);

    auto *groupSettings = new QCheckBox(u"Switching a group on also sends its colour and brightness"_s);
    m_bindings->bind(groupSettings, LampControlStrip::GroupOnOffChangesSettingsKey);
    form->addRow(groupSettings);

    auto *badge = new QCheckBox(u"Show the number of lit lamps on the icon"_s);
    m_bindings->bind(badge, ManualController::BadgeIconKey);
    form->addRow(badge);

    auto *hideDock = new QCheckBox(u"Keep out of the taskbar; the tray icon carries the application"_s);
    m_bindings->bind(hideDock, hideDockIconKey);
    form->addRow(hideDock);
    form->addRow(note(u"Takes effect at the next start."_s));

    // Created without items, which come from outside through presetPopUp(). The binding goes by
    // item data, so what is added has to carry the value to store as its data and not just a
    // title.
    m_presetPopUp = new QComboBox;
    m_presetPopUp->setObjectName(u"settingsPresetPullDown"_s);
    m_bindings->bindItemData(m_presetPopUp, PresetRecord::soundTriggerPresetKey);
    form->addRow(u"Sound trigger preset:"_s, m_presetPopUp);

    // The numbers have to keep rising with the detail: capStoredVerbosity() takes every stored
    // level from 2 up as too detailed to keep and stores 1, "Ordinary", in its place.
    auto *verbosity = choiceBox({{u"Errors only"_s, 0}, {u"Ordinary"_s, 1}, {u"Detailed"_s, 2}, {u"Every message"_s, 3}});
    m_bindings->bindItemData(verbosity, UserDefaults::verbosityKey);
    form->addRow(u"Console log detail:"_s, verbosity);
    form->addRow(note(u"Detailed and every-message logging are lowered to ordinary at the next start."_s));
    return page;
}

QWidget *PreferencesWindow::makeLampsTab()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    auto *addresses = new QLineEdit;
    addresses->setPlaceholderText(u"e.g. 192.168.1.20, 192.168.1.21"_s);
    addresses->setToolTip(u"Lamps are looked for at these addresses instead of by broadcast"_s);
    m_bindings->bind(addresses, RecordKeys::manualIPAddressesKey);
    form->addRow(u"Lamp addresses:"_s, addresses);
    auto *noBroadcast = new QCheckBox(u"This network does not pass broadcasts: look for lamps among the computer's "
                                      u"neighbours instead"_s);
    m_bindings->bind(noBroadcast, RecordKeys::noBroadcastSupportKey);
    form->addRow(noBroadcast);
    form->addRow(note(u"Used when no lamp addresses are given."_s));
    return page;
}

// Makes the modifier and one pop-up with one note for each function key. None of these is bound to
// a default here.
QWidget *PreferencesWindow::makeHotKeyTab()
{
    auto *page = new QWidget;
    page->setObjectName(u"4"_s);
    auto *column = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    m_modifier = new QComboBox;
    m_modifier->setObjectName(u"modifier"_s);
    m_modifier->addItems(HotKeyController::modifierTitles());
    form->addRow(u"Modifier for all keys:"_s, m_modifier);
    column->addLayout(form);

    auto *grid = new QGridLayout;
    // Keys run down eight rows and then start again three grid columns to the right, one each for
    // the label, the pop-up and the note. F13 is the ninth key, place 8, so it lands in row 0 with
    // its label in column 3; F19, place 14, lands in row 6.
    constexpr int rowsPerColumn = 8;
    int place = 0;
    for (const int key : HotKeyController::functionKeys) {
        auto *popUp = new QComboBox;
        popUp->setObjectName(u"f%1clip"_s.arg(key));
        // The width comes from the fixed count of characters below, not from the longest item, so
        // a long preset name cannot stretch the grid.
        popUp->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        popUp->setMinimumContentsLength(14);
        // The pop-up and its note are appended in the same pass, so both lists follow the order of
        // functionKeys. showAvailability() finds a note by that index.
        m_hotKeyPopUps.append(popUp);
        auto *unavailable = new QLabel;
        unavailable->setObjectName(u"f%1unavailable"_s.arg(key));
        // Hidden explicitly, so that showing the page does not show it too; it appears once
        // showAvailability() has a reason to display.
        unavailable->hide();
        m_hotKeyNotes.append(unavailable);
        const int row = place % rowsPerColumn;
        const int columns = (place / rowsPerColumn) * 3;
        grid->addWidget(new QLabel(u"F%1"_s.arg(key)), row, columns);
        grid->addWidget(popUp, row, columns + 1);
        grid->addWidget(unavailable, row, columns + 2);
        ++place;
    }
    column->addLayout(grid);
    column->addWidget(note(u"The keys work in every application on X11 desktops, except a key that another "
                           u"program holds or this keyboard lacks, which says so beside it; Wayland desktops offer "
                           u"no global keys. A Flic button's single click does what F1, F2 or F3 does."_s));
    column->addStretch(1);
    return page;
}

void PreferencesWindow::showAvailabilityOf(const GlobalHotKeys &hotKeys)
{
    // Drops the connection to the object shown before, so that its signals no longer change the
    // notes. Passing the same object twice therefore does not connect it twice.
    if (m_hotKeys)
        disconnect(m_hotKeys, nullptr, this, nullptr);
    m_hotKeys = &hotKeys;
    connect(&hotKeys, &GlobalHotKeys::availabilityChanged, this, &PreferencesWindow::showAvailability);
    // The signal only tells of later changes, so the present state of each key is read once here.
    // m_hotKeys has to be set by then, because showAvailability() asks it.
    for (const int key : HotKeyController::functionKeys)
        showAvailability(key);
}

void PreferencesWindow::showAvailability(int functionKey)
{
    // A number that is not one of the window's function keys has no note and is ignored. For F14
    // the index is 9, since F9 to F12 are not in the list.
    const std::optional<std::size_t> index = HotKeyController::indexOfKey(functionKey);
    if (!index)
        return;
    QLabel *label = m_hotKeyNotes.at(static_cast<qsizetype>(*index));
    // m_hotKeys turns null by itself when the object is destroyed or was never given; the reason
    // is then empty and the note is hidden.
    const QString reason = m_hotKeys ? m_hotKeys->unavailableReason(functionKey) : QString();
    label->setText(reason);
    label->setVisible(!reason.isEmpty());
}

// The tab widget becomes the owner of the page, which is deleted with this window.
int PreferencesWindow::addTab(QWidget *page, const QString &title) { return m_tabs->addTab(page, title); }

// Reloading before the base class handles the event lets the controls show the stored values from
// the start, including changes made elsewhere while the window was hidden.
void PreferencesWindow::showEvent(QShowEvent *event)
{
    m_bindings->reload();
    QWidget::showEvent(event);
}

// Calling show() on a window that is already visible sends no show event, so the values are
// reloaded here in that case. For a hidden window showEvent() does it.
void PreferencesWindow::showWindow()
{
    if (isVisible())
        m_bindings->reload();
    show();
    raise();
    activateWindow();
}

void PreferencesWindow::showHotkeys()
{
    // The tab is chosen before the window is shown, so that it does not come up on another tab
    // first.
    m_tabs->setCurrentWidget(m_hotKeyTab);
    showWindow();
}
