/*
 * Drives the schedule editor, its pop-over and the schedule table, and checks what reaches the
 * stored settings, the scheduler and the alerts. A test usually stores records, selects a row,
 * opens the editor through the manager, changes controls, and then closes. popoverShouldClose()
 * checks and commits, performClose() also closes the pop-over, and popoverDidClose() raises the
 * warnings. Results are read back from the settings, not from the controls, to show what was
 * really saved. Alerts are recorded and given prepared answers, so nothing waits for a user.
 */
#include "tests/schedules/ScheduleFixture.h"

#include "colour/AppPopover.h"
#include "colour/RBColorWell.h"
#include "schedules/ActionWindowController.h"
#include "schedules/ScheduleEditorView.h"
#include "schedules/ScheduleTableModel.h"
#include "tests/support/RecordingAlerts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A fixed day and hour keep the scheduler's results the same whenever the tests run.
const QDate Wednesday(2024, 6, 12);

// Sets up one lamp, one preset and one effect, so each pop-up has a known entry to choose. The
// helpers act on the controls and then tell the layout controller, as a choice by the user would.
class ScheduleEditorTest : public ScheduleFixture
{
protected:
    ScheduleEditorTest()
        : c(editor.editorView()->controls())
    {
        clock.setLocal(Wednesday, QTime(12, 0));
        PlistArray lamps;
        lamps.append(lampRecord(u"Desk"_s, 1));
        targets.lists.lamps = lamps;
        // Links the lamp record numbered 1 to the id that a schedule stores under "lampid".
        targets.ids = {{1, u"d07301"_s}};
        PlistDict preset;
        preset.insert(u"name"_s, u"Evening"_s);
        preset.insert(u"integerId"_s, u"20240612101500"_s);
        PlistArray presets;
        presets.append(preset);
        defaults.setValue(u"presets"_s, presets);
        storeEffects({{u"Fire"_s, u"fire-1"_s}});
        manager.setAlerts(&alerts);
        manager.awakeFromNib();
        // Comes last, because the pop-up is filled from the lamps and presets set up above, and
        // chooseTarget() looks its titles up there.
        editor.populateLampsPopUp();
    }

    // Stores schedules and loads them as the start does.
    void storeSchedules(std::initializer_list<std::initializer_list<std::pair<QString, PlistValue>>> schedules)
    {
        PlistArray records;
        for (const auto &values : schedules) {
            // Each record starts with all the values of a new schedule, so a test names just the
            // keys that matter to it.
            PlistDict record = list.newAction()->getDictionary();
            for (const auto &[key, value] : values)
                record.insert(key, value);
            records.append(record);
        }
        defaults.setValue(ScheduleListKey, records);
        // The reload replaces the list with the stored records, so schedules made earlier in a
        // test are gone afterwards.
        list.reloadActions();
    }
    void selectRow(int row) { window.tableView()->selectRow(row); }
    void chooseKind(int kind)
    {
        // Kind numbers have gaps and are not positions in the pop-up, so the index is looked up.
        // Setting it in code does not count as a user's choice, hence the direct call that
        // follows.
        c.actionPopup->setCurrentIndex(editor.editorView()->indexOfKind(kind));
        editor.layoutController().handleControl(c.actionPopup);
    }
    void chooseTarget(const QString &title)
    {
        // A title that is not in the pop-up gives index -1, which clears the choice.
        c.lampPopup->setCurrentIndex(c.lampPopup->findText(title));
        editor.layoutController().handleControl(c.lampPopup);
    }
    // Reads the settings and not the list, so a change that was made but not stored does not show.
    PlistDict storedRecord(int index) const { return defaults.arrayForKey(ScheduleListKey).at(index).toDict(); }

    RecordingAlerts alerts;
    // Refers to the controls owned by the editor's view, so a change through it is a change in the
    // editor.
    const ScheduleEditorControls &c;
};

TEST(ScheduleTimeTest, TypedTimesAreCheckedAndWrittenWithTwoDigitsEach)
{
    // Text without a separator needs exactly four digits, cut in the middle: 0730 is 07:30, while
    // 730 fails. With a separator, 7.5 means minute 5 and not half past. A part that is not a
    // number, or is empty, counts as 0, and a third part is dropped. A missing expected value
    // means the text is refused.
    const std::pair<QString, std::optional<QString>> rows[] = {
        {u"0730"_s, u"07:30"_s},  {u"7.5"_s, u"07:05"_s},    {u"7:5"_s, u"07:05"_s},  {u"23:59"_s, u"23:59"_s},
        {u"ab:cd"_s, u"00:00"_s}, {u"12.30.5"_s, u"12:30"_s}, {u"24:00"_s, {}},        {u"12:60"_s, {}},
        {u"-1:30"_s, {}},         {u"730"_s, {}},            {u"07300"_s, {}},         {u""_s, {}},
        {u"2400"_s, {}},          {u"7:"_s, u"07:00"_s},
    };
    for (const auto &[typed, expected] : rows) {
        QLineEdit field(typed);
        EXPECT_EQ(ScheduleEditor::validateTime(&field), expected.has_value()) << typed.toStdString();
        // A refused text stays as it was typed, so the user can correct it.
        EXPECT_EQ(field.text(), expected.value_or(typed));
    }
}

TEST_F(ScheduleEditorTest, ThePopoverStaysOpenWhileAShownTimeIsInvalid)
{
    storeSchedules({{{u"name"_s, u"Morning"_s}, {u"ontime"_s, u"07:00"_s}, {u"offtime"_s, u"08:00"_s}}});
    AppPopover &popover = *editor.editorPopover();
    selectRow(0);
    manager.edit();
    ASSERT_TRUE(popover.isShown());
    c.offTime->setText(u"12:60"_s);
    c.onTime->setText(u"25:99"_s);
    // Both shown times are bad, so closing is refused as a whole: the pop-over stays, the schedule
    // stays current and its stored record is untouched.
    EXPECT_FALSE(popover.performClose());
    EXPECT_TRUE(popover.isShown());
    EXPECT_EQ(editor.currentItem(), list.collection().at(0));
    EXPECT_EQ(storedRecord(0).string(u"offtime"_s), u"08:00"_s);
    // Each bad field is marked, and the editor says why.
    ScheduleEditorView &view = *editor.editorView();
    EXPECT_TRUE(view.isMarked(c.onTime) && view.isMarked(c.offTime));
    EXPECT_FALSE(c.timeMessage->isHidden());
    // The on time comes first although the off time was set first. 25:99 is wrong in both parts
    // and gets both reasons, 12:60 just the one about the minute.
    EXPECT_EQ(c.timeMessage->text(),
              u"The on time \u201C25:99\u201D is not a time of day: the hour must be 0 to 23 and the minute 0 to 59.\n"
              u"The off time \u201C12:60\u201D is not a time of day: the minute must be 0 to 59."_s);
    // Typing in a field takes its mark away; a good time closes no mark.
    QTest::keyClicks(c.onTime, u"x"_s);
    EXPECT_FALSE(view.isMarked(c.onTime));
    c.onTime->setText(u"07:00"_s);
    EXPECT_FALSE(popover.performClose());
    EXPECT_FALSE(view.isMarked(c.onTime));
    // The message holds one line for each bad time, so no line break means that just the off time
    // is left.
    EXPECT_EQ(c.timeMessage->text().count(u'\n'), 0);

    // A switch-on hides the off time, which then counts no more; closing commits, and
    // the warnings come once it has closed.
    chooseKind(1);
    chooseTarget(u"preset: Evening"_s);
    // Choosing the preset switches the kind to 7. Setting it to 8 afterwards leaves an effect
    // aimed at a preset, the mismatch that the warning below is about.
    chooseKind(8);
    c.onTime->setText(u"0730"_s);
    EXPECT_TRUE(popover.performClose());
    EXPECT_FALSE(popover.isShown());
    EXPECT_EQ(editor.currentItem(), nullptr);
    EXPECT_EQ(storedRecord(0).string(u"ontime"_s), u"07:30"_s);
    // The hidden off time is saved as typed, without a check, since this kind does not use it.
    EXPECT_EQ(storedRecord(0).string(u"offtime"_s), u"12:60"_s);
    EXPECT_TRUE(c.timeMessage->isHidden());
    ASSERT_EQ(alerts.asked.size(), 1);
    EXPECT_EQ(alerts.asked[0].title, u"Inconsistency"_s);
}

TEST_F(ScheduleEditorTest, ACommitWritesEveryKeyFromTheControls)
{
    // Starts with values that differ from the ones set below, so a key that was not written would
    // show. The randomised time has no control and has to come through unchanged.
    storeSchedules({{{u"name"_s, u"Old"_s},
                     {u"enabled"_s, false},
                     {u"ontime"_s, u"06:00"_s},
                     {u"randomisedontime"_s, u"06:10"_s},
                     {u"vary"_s, true}}});
    // Made after the schedules are stored, so the reload is not counted.
    QSignalSpy changed(&list, &ScheduleList::actionsChanged);
    selectRow(0);
    manager.edit();
    c.name->setText(u"Evening glow"_s);
    chooseKind(8);
    c.effectPopup->setCurrentIndex(c.effectPopup->findText(u"Fire"_s));
    chooseTarget(u"lamp: Desk"_s);
    c.onTime->setText(u"21:15"_s);
    c.offTime->setText(u"23:00"_s);
    c.brightness->setValue(100);
    c.colour->setValue(30000);
    // The slider runs the other way from the stored value: 255 - 55 = 200.
    c.saturation->setValue(55);
    c.warmth->setValue(2500);
    // The boxes start with Monday at 0, so this one is Tuesday.
    c.weekdays[1]->setChecked(false);
    c.vary->setChecked(false);
    c.colourBrightness->setChecked(true);
    // Commits without closing the pop-over, which is enough to look at the record.
    ASSERT_TRUE(editor.popoverShouldClose());

    const PlistDict stored = storedRecord(0);
    const std::pair<QString, PlistValue> expected[] = {
        {u"name"_s, u"Evening glow"_s}, {u"ontime"_s, u"21:15"_s},     {u"offtime"_s, u"23:00"_s},
        {u"linksunrisesunset"_s, false}, {u"brightness"_s, 100.0},      {u"colour"_s, 30000.0},
        {u"saturation"_s, 200.0},       {u"warmth"_s, 2500.0},         {u"action"_s, 8},
        {u"mon"_s, true},               {u"tue"_s, false},             {u"sun"_s, true},
        {u"vary"_s, false},             {u"colourbrightness"_s, true}, {u"enabled"_s, true},
        {u"effectID"_s, u"fire-1"_s},   {u"lamp"_s, u"lamp: Desk"_s},  {u"lampid"_s, u"d07301"_s},
        {u"group"_s, false},            {u"preset"_s, false},          {u"randomisedontime"_s, u"06:10"_s},
    };
    for (const auto &[key, value] : expected)
        EXPECT_EQ(stored.value(key), value) << key.toStdString();
    // The number types are checked apart from the values: the kind is stored as an integer, and
    // the brightness as a real although its slider holds whole numbers.
    EXPECT_EQ(stored.value(u"action"_s).type(), PlistValue::Type::Integer);
    EXPECT_EQ(stored.value(u"brightness"_s).type(), PlistValue::Type::Real);
    // The scheduler is aimed at the new time and the chart is told to draw anew.
    EXPECT_EQ(scheduler.orderedList(), QList<int>{21 * 60 + 15});
    EXPECT_GE(changed.count(), 1);
}

TEST_F(ScheduleEditorTest, OnlyANewScheduleLeftAsMadeIsDropped)
{
    storeSchedules({{{u"name"_s, u"Midnight"_s}}}); // 00:00 and 00:00, stored on purpose
    QSignalSpy changed(&list, &ScheduleList::actionsChanged);

    manager.create();
    EXPECT_EQ(list.collection().size(), 2);
    // Closing is allowed, and the untouched new schedule goes without an alert or a change signal.
    EXPECT_TRUE(editor.popoverShouldClose());
    EXPECT_EQ(list.collection().size(), 1);
    // Holds if the list is not stored at all or has exactly one record, so the dropped schedule
    // was not saved.
    EXPECT_FALSE(defaults.isStored(ScheduleListKey) && defaults.arrayForKey(ScheduleListKey).size() != 1);
    EXPECT_EQ(changed.count(), 0);

    // A new schedule at midnight that the user named is kept.
    manager.create();
    // A name alone makes the schedule differ from a new one, even with both times still at
    // midnight.
    c.name->setText(u"Night light"_s);
    EXPECT_TRUE(editor.popoverShouldClose());
    ASSERT_EQ(list.collection().size(), 2);
    EXPECT_EQ(storedRecord(1).string(u"name"_s), u"Night light"_s);
    EXPECT_EQ(storedRecord(1).string(u"ontime"_s), u"00:00"_s);

    // So is a stored one edited and closed unchanged.
    selectRow(0);
    manager.edit();
    // This schedule has the same midnight times as a new one. It is kept because it was already
    // stored.
    EXPECT_TRUE(editor.popoverShouldClose());
    ASSERT_EQ(list.collection().size(), 2);
    EXPECT_EQ(storedRecord(0).string(u"name"_s), u"Midnight"_s);
}

TEST_F(ScheduleEditorTest, ANewScheduleNeverCommittedIsStoredOnNoPath)
{
    storeSchedules({{{u"name"_s, u"Wake"_s}}});
    // The whole list is kept for comparison, so any trace of the new schedule in it would show.
    const PlistArray before = defaults.arrayForKey(ScheduleListKey);

    // Quitting, or an export, stores the list while the new schedule's editor is open,
    // changed or not: it holds only the initial values until a commit.
    manager.create();
    // Saving skips the schedule that has not been committed, while it stays in the list and in the
    // editor.
    list.saveActions();
    EXPECT_EQ(defaults.arrayForKey(ScheduleListKey), before);
    c.name->setText(u"Typed, not committed"_s);
    list.saveActions();
    EXPECT_EQ(defaults.arrayForKey(ScheduleListKey), before);

    // An import stores the list first, then reloads it: the new schedule is gone.
    list.saveActions();
    list.reloadActions();
    EXPECT_EQ(list.collection().size(), 1);
    // The editor has to let go of a schedule that the reload removed, or a later commit would
    // write to one no longer in the list.
    EXPECT_EQ(editor.currentItem(), nullptr);

    // Deleting another schedule while a new one is open drops the new one too.
    manager.create();
    selectRow(0);
    // The answer is the index of the button, and 0 is OK.
    alerts.answers = {0};
    manager.deleteSchedule();
    EXPECT_TRUE(list.collection().isEmpty());
    EXPECT_TRUE(defaults.arrayForKey(ScheduleListKey).isEmpty());
}

TEST_F(ScheduleEditorTest, ARefillWhileEditingKeepsTheTarget)
{
    storeSchedules({{{u"name"_s, u"Wake"_s}, {u"lamp"_s, u"lamp: Desk"_s}, {u"lampid"_s, u"d07301"_s}}});
    selectRow(0);
    manager.edit();
    ASSERT_EQ(c.lampPopup->currentText(), u"lamp: Desk"_s);

    // A panel build refills the pop-up with another lamp first and the desk lamp renamed:
    // the editor stays on the same lamp.
    PlistArray lamps;
    // The new order rules out a match by position and the new name a match by title. What is left
    // is the id, d07301.
    lamps.append(lampRecord(u"Hall"_s, 2));
    lamps.append(lampRecord(u"Desk lamp"_s, 1));
    targets.lists.lamps = lamps;
    targets.ids = {{1, u"d07301"_s}, {2, u"d07302"_s}};
    editor.populateLampsPopUp();
    EXPECT_EQ(c.lampPopup->currentText(), u"lamp: Desk lamp"_s);

    // The lamp goes: it stays the target, shown as missing, and a commit keeps it.
    lamps = PlistArray();
    lamps.append(lampRecord(u"Hall"_s, 2));
    targets.lists.lamps = lamps;
    editor.populateLampsPopUp();
    EXPECT_EQ(c.lampPopup->currentText(), u"lamp: Desk lamp (missing)"_s);
    // A second refill starts from a title already marked as missing and must not add the mark
    // again.
    editor.populateLampsPopUp();
    EXPECT_EQ(c.lampPopup->currentText(), u"lamp: Desk lamp (missing)"_s);
    EXPECT_TRUE(editor.popoverShouldClose());
    // The commit keeps the label that was stored, not the newer title the pop-up had shown.
    EXPECT_EQ(storedRecord(0).string(u"lamp"_s), u"lamp: Desk"_s);
    EXPECT_EQ(storedRecord(0).string(u"lampid"_s), u"d07301"_s);

    // Shown again while its lamp is unknown, it still keeps it; once the lamp answers
    // under its label, a refill finds it.
    selectRow(0);
    manager.edit();
    // Opened afresh, the editor has just the stored record to go by, so the title is the old one,
    // Desk.
    EXPECT_EQ(c.lampPopup->currentText(), u"lamp: Desk (missing)"_s);
    lamps.append(lampRecord(u"Desk"_s, 1));
    targets.lists.lamps = lamps;
    editor.populateLampsPopUp();
    EXPECT_EQ(c.lampPopup->currentText(), u"lamp: Desk"_s);
    EXPECT_TRUE(editor.popoverShouldClose());
    EXPECT_EQ(storedRecord(0).string(u"lampid"_s), u"d07301"_s);
}

TEST_F(ScheduleEditorTest, APresetTargetAndThePresetKindGoTogether)
{
    manager.create();
    // Starts from a kind that takes a lamp, so the change to 7 comes from choosing the preset.
    chooseKind(0);
    chooseTarget(u"preset: Evening"_s);
    EXPECT_EQ(editor.editorView()->selectedKind(), 7);
    EXPECT_TRUE(c.offTime->isHidden());
    EXPECT_TRUE(c.colourBrightness->isHidden());

    chooseTarget(u"lamp: Desk"_s);
    // The preset kind does not accept a lamp, so the pop-up goes back to its first entry and the
    // kind stays.
    EXPECT_EQ(c.lampPopup->currentIndex(), 0);
    EXPECT_EQ(editor.editorView()->selectedKind(), 7);
}

TEST_F(ScheduleEditorTest, TheLayoutFollowsTheKind)
{
    manager.create();
    // The colour controls also depend on this box. Left off, they would be hidden for each kind
    // and the column "colours" would test nothing.
    c.colourBrightness->setChecked(true);
    struct Row
    {
        int kind;
        bool on, off, target, box, colours, vary, effect;
    };
    // The booleans follow the order of the fields above. Kind 4 shows the two times and nothing
    // else, and kind 8 is the one with the effect pop-up.
    const Row rows[] = {
        {0, true, true, true, true, true, true, false},     {1, true, false, true, true, true, true, false},
        {2, false, true, true, false, false, true, false},  {3, true, false, true, true, true, true, false},
        {4, true, true, false, false, false, false, false}, {6, false, true, true, false, false, true, false},
        {7, true, false, true, false, false, true, false},  {8, true, false, true, false, false, true, true},
    };
    for (const Row &row : rows) {
        chooseKind(row.kind);
        // isHidden() tells whether the control itself was hidden, whatever the state of the window
        // around it.
        EXPECT_EQ(!c.onTime->isHidden(), row.on) << row.kind;
        EXPECT_EQ(!c.offTime->isHidden(), row.off) << row.kind;
        EXPECT_EQ(!c.lampPopup->isHidden(), row.target) << row.kind;
        EXPECT_EQ(!c.colourBrightness->isHidden(), row.box) << row.kind;
        EXPECT_EQ(!c.brightness->isHidden(), row.colours) << row.kind;
        EXPECT_EQ(!c.vary->isHidden(), row.vary) << row.kind;
        EXPECT_EQ(!c.effectPopup->isHidden(), row.effect) << row.kind;
    }
    EXPECT_EQ(c.effectPopup->count(), 1);
    chooseKind(1);
    c.colourBrightness->setChecked(false);
    // setChecked() does not emit clicked(), so the layout is told by hand.
    editor.layoutController().handleControl(c.colourBrightness);
    EXPECT_TRUE(c.brightness->isHidden());
}

TEST_F(ScheduleEditorTest, WarningsAfterThePopoverClosed)
{
    struct Row
    {
        QString target;
        int kind;
        bool linked;
        QString title; // empty: no warning
        QString textStart;
    };
    // The second row is both mismatched and linked, yet one alert is expected: the mismatch comes
    // before the missing location.
    const Row rows[] = {
        {u"preset: Evening"_s, 8, false, u"Inconsistency"_s, u"You've chosen a preset from the Lamps list"_s},
        {u"lamp: Desk"_s, 7, true, u"Inconsistency"_s, u"You've chosen to trigger a preset"_s},
        {u"lamp: Desk"_s, 1, true, u"Location Services Required"_s, u"You've chosen to link times"_s},
        {u"lamp: Desk"_s, 1, false, u""_s, u""_s},
        {u"preset: Evening"_s, 7, false, u""_s, u""_s},
    };
    for (const Row &row : rows) {
        alerts.asked.clear();
        // The pop-ups are set without the layout controller, which would bring target and kind
        // into line and remove the mismatch under test.
        c.lampPopup->setCurrentIndex(c.lampPopup->findText(row.target));
        c.actionPopup->setCurrentIndex(editor.editorView()->indexOfKind(row.kind));
        c.linkSunriseSunset->setChecked(row.linked);
        editor.popoverDidClose();
        if (row.title.isEmpty()) {
            EXPECT_TRUE(alerts.asked.isEmpty()) << row.kind;
            continue;
        }
        ASSERT_EQ(alerts.asked.size(), 1) << row.kind;
        EXPECT_EQ(alerts.asked[0].title, row.title);
        EXPECT_TRUE(alerts.asked[0].text.startsWith(row.textStart));
        EXPECT_EQ(alerts.asked[0].buttons, QStringList{u"OK"_s});
    }

    // A link without times: the schedule was saved, and the alert says why the times are
    // missing and where a position is entered here.
    for (const bool positionKnown : {false, true}) {
        if (positionKnown) {
            defaults.setValue(u"latitude"_s, 51.5);
            defaults.setValue(u"longitude"_s, -0.12);
        }
        alerts.asked.clear();
        chooseTarget(u"lamp: Desk"_s);
        chooseKind(1);
        c.linkSunriseSunset->setChecked(true);
        editor.popoverDidClose();
        ASSERT_EQ(alerts.asked.size(), 1);
        const QString text = alerts.asked[0].text;
        EXPECT_TRUE(text.contains(u"The schedule is saved"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"Preferences…, on the Location tab"_s)) << text.toStdString();
        EXPECT_EQ(text.contains(u"location services have given Glowmere no position"_s), !positionKnown);
        EXPECT_FALSE(text.contains(u"could not be saved"_s) || text.contains(u"System Preferences"_s));
    }
}

TEST_F(ScheduleEditorTest, LinkedTimesShowTheStoredSunsetAndSunrise)
{
    defaults.setValue(u"sunrise"_s, u"06:12"_s);
    defaults.setValue(u"sunset"_s, u"19:48"_s);
    // With this value the on time follows the sunset and the off time the sunrise.
    defaults.setValue(u"dayornight"_s, 0);
    int requests = 0;
    // Takes the place of the real start of the location services and counts the calls.
    editor.setLocationManagerStarter([&requests] { ++requests; });
    storeSchedules({{{u"linksunrisesunset"_s, true}, {u"ontime"_s, u"18:00"_s}}});
    selectRow(0);
    manager.edit();
    // The field shows the sunset and not the stored 18:00, so a link wins over the schedule's own
    // time.
    EXPECT_EQ(c.onTime->text(), u"19:48"_s);
    EXPECT_EQ(c.offTime->text(), u"06:12"_s);
    EXPECT_TRUE(c.onTime->isReadOnly() && c.offTime->isReadOnly());
    EXPECT_EQ(requests, 1);
    // click() is used because it emits the signals of a real click, which unlock the fields.
    c.linkSunriseSunset->click();
    EXPECT_FALSE(c.onTime->isReadOnly());
}

TEST_F(ScheduleEditorTest, TheColourWellAndTheSlidersFollowEachOther)
{
    manager.create();
    c.brightness->setValue(255);
    c.saturation->setValue(0);
    c.colour->setValue(0);
    c.warmth->setValue(5500);
    // Warmth and kelvin add up to 9000: 5500 gives 3500 here, and 3000 gives 6000 below.
    EXPECT_EQ(c.colourWell->color().kelvin(), 3500);
    // The saturation slider is reversed, so its lowest value is full saturation.
    EXPECT_NEAR(c.colourWell->color().saturationComponent(), 1.0, 1e-6);

    WarmthColour white = WarmthColour::fromWhite(0.5f);
    white.setKelvin(3000);
    c.colourWell->setColor(white);
    // Setting the colour in code is not a change by the user, so the editor is told directly.
    editor.handleControl(c.colourWell);
    EXPECT_EQ(c.warmth->value(), 6000);
    EXPECT_EQ(c.saturation->value(), 255);
    // Half of 255 is 127.5, so either way of rounding is accepted.
    EXPECT_NEAR(c.brightness->value(), 128, 1);
}

TEST_F(ScheduleEditorTest, TheWindowsButtonsAndADoubleClickEditAndDelete)
{
    storeSchedules({{{u"name"_s, u"Wake"_s}, {u"ontime"_s, u"07:00"_s}}, {{u"name"_s, u"Sleep"_s}}});
    const auto button = [this](const QString &title) {
        for (QPushButton *candidate : window.findChildren<QPushButton *>()) {
            if (candidate->text() == title)
                return candidate;
        }
        // The cast gives both returns the same type, which the lambda needs to have its return
        // type deduced.
        return static_cast<QPushButton *>(nullptr);
    };

    button(u"Add"_s)->click();
    ASSERT_EQ(list.collection().size(), 3);
    EXPECT_EQ(editor.currentItem(), list.collection().at(2));
    EXPECT_TRUE(editor.editorPopover()->isShown());

    // Editing a row commits the new schedule first: left as made, it is dropped.
    selectRow(1);
    button(u"Edit"_s)->click();
    EXPECT_EQ(list.collection().size(), 2);
    // The dropped schedule was last in the list, so the selected row still stands for the same
    // schedule.
    EXPECT_EQ(editor.currentItem(), list.collection().at(1));
    ASSERT_TRUE(editor.editorPopover()->performClose());
    selectRow(0);
    // The signal is emitted directly, so the test needs no screen position for the cell.
    Q_EMIT window.tableView()->doubleClicked(window.tableModel()->index(0, 1));
    EXPECT_EQ(editor.currentItem(), list.collection().at(0));

    alerts.answers = {0};
    // Row 0 is still open in the editor here, so this also deletes the schedule being edited.
    button(u"Delete"_s)->click();
    ASSERT_EQ(list.collection().size(), 1);
    EXPECT_EQ(list.collection().at(0)->objectForKey(u"name"_s).toString(), u"Sleep"_s);
}

TEST_F(ScheduleEditorTest, DeletingAsksFirstAndReaimsTheScheduler)
{
    storeSchedules({{{u"name"_s, u"Wake"_s}, {u"action"_s, 1}, {u"ontime"_s, u"07:00"_s}},
                    {{u"name"_s, u"Sleep"_s}, {u"action"_s, 2}, {u"offtime"_s, u"23:00"_s}}});
    QSignalSpy changed(&list, &ScheduleList::actionsChanged);

    // The delete keys with no row selected do nothing.
    QTest::keyClick(window.tableView(), Qt::Key_Delete);
    EXPECT_TRUE(alerts.asked.isEmpty());

    selectRow(1);
    alerts.answers = {1}; // Cancel
    // Goes through the table's key handling, while the second deletion below calls the manager
    // directly. Both ask first.
    QTest::keyClick(window.tableView(), Qt::Key_Backspace);
    ASSERT_EQ(alerts.asked.size(), 1);
    EXPECT_EQ(alerts.asked[0], (RecordingAlerts::Alert{u"Delete schedule"_s,
                                                       u"are you sure you want to remove the schedule Sleep"_s,
                                                       {u"OK"_s, u"Cancel"_s},
                                                       1}));
    EXPECT_EQ(list.collection().size(), 2);
    // Cancelling leaves the list alone and sends no signal, so the chart is not drawn again for
    // nothing.
    EXPECT_EQ(changed.count(), 0);

    alerts.answers = {0};
    manager.deleteSchedule();
    ASSERT_EQ(list.collection().size(), 1);
    EXPECT_EQ(list.collection().at(0)->objectForKey(u"name"_s).toString(), u"Wake"_s);
    // 7 * 60 = 420. The 23:00 of the deleted schedule has left the scheduler's list.
    EXPECT_EQ(scheduler.orderedList(), QList<int>{420});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(window.tableModel()->rowCount(), 1);
    // Stored at once.
    ASSERT_EQ(defaults.arrayForKey(ScheduleListKey).size(), 1);
    EXPECT_EQ(storedRecord(0).string(u"name"_s), u"Wake"_s);
}

TEST_F(ScheduleEditorTest, TheEnabledColumnTogglesAndClearsTheChartsEvents)
{
    storeSchedules({{{u"name"_s, u"Wake"_s}, {u"action"_s, 1}, {u"ontime"_s, u"07:00"_s}}});
    QSignalSpy changed(&list, &ScheduleList::actionsChanged);
    ScheduleTableModel &model = *window.tableModel();
    // Column 0 holds the check box, column 1 the name and column 2 the description.
    EXPECT_EQ(model.data(model.index(0, 0), Qt::CheckStateRole), QVariant(Qt::Checked));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), u"Wake"_s);
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), list.collection().at(0)->getDescription());

    // The value handed in does not count: the cell toggles.
    model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_FALSE(list.collection().at(0)->isEnabled());
    EXPECT_EQ(model.data(model.index(0, 0), Qt::CheckStateRole), QVariant(Qt::Unchecked));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(storedRecord(0).boolean(u"enabled"_s)) << "stored at once";

    // The name is changed in the editor, not in the table, so this call must neither rename the
    // schedule nor send a signal.
    model.setData(model.index(0, 1), u"Renamed"_s, Qt::EditRole);
    EXPECT_EQ(list.collection().at(0)->objectForKey(u"name"_s).toString(), u"Wake"_s);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ScheduleEditorTest, ReloadingReaimsTheScheduler)
{
    storeSchedules({{{u"action"_s, 1}, {u"ontime"_s, u"07:00"_s}}});
    QSignalSpy changed(&list, &ScheduleList::actionsChanged);
    // Leaves an uncommitted schedule open in the editor, so the reload has something to discard.
    manager.create();
    storeSchedules({{{u"action"_s, 1}, {u"ontime"_s, u"09:30"_s}}});
    // 9 * 60 + 30 = 570. The 07:00 of the earlier list is gone, so the times are replaced and not
    // added to.
    EXPECT_EQ(scheduler.orderedList(), QList<int>{570});
    // The reload signals once, and creating the schedule adds no signal of its own.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(editor.currentItem(), nullptr);
    EXPECT_EQ(window.tableModel()->rowCount(), 1);
}

} // namespace
