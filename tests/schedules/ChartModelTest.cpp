/*
 * Checks the table of events behind the schedule chart: which lamp does what, at which minute and
 * on which weekdays. A schedule put in the fixture's list is turned into events when
 * `getRenderedEvents` is called, with groups and presets first broken down into one copy per lamp.
 * The table is then kept, so a test that changes a schedule or the settings directly has to call
 * `clearRenderedEvents` before it looks again; the fixture's `schedule` and `setDays` do so
 * themselves. One test also runs a real scheduler through a simulated week and expects the same
 * minutes from both.
 */
#include "tests/schedules/ChartFixture.h"

#include "foundation/Log.h"
#include "schedules/ChartEvent.h"
#include "schedules/WeekdayMask.h"
#include "tests/foundation/StderrCapture.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

class ChartModelTest : public ChartFixture
{
protected:
    // Each event of the table as "lampid code minute weekdays", row by row.
    QStringList events()
    {
        // The table is an optional without a value when there is nothing to chart, and that reads
        // as an empty list here.
        QStringList text;
        const auto &table = dataSource.getRenderedEvents();
        if (!table)
            return text;
        for (const ChartRow &row : *table) {
            for (const ChartEvent &event : row.events)
                text << u"%1 %2 %3 %4"_s.arg(row.lampID).arg(event.action).arg(event.time).arg(event.weekdays);
        }
        return text;
    }

    // Each day and minute at which the table shows something happen, as "Sat 22:00",
    // in the order of a week from Monday.
    QStringList chartedMinutes()
    {
        QStringList minutes;
        const auto &table = dataSource.getRenderedEvents();
        // Qt numbers the days from Monday as 1 to Sunday as 7. The table is tested in the loop
        // condition, so without one no day is visited.
        for (int day = 1; table && day <= 7; ++day) {
            QStringList ofDay;
            for (const ChartRow &row : *table) {
                for (const ChartEvent &event : row.events) {
                    // The C locale gives the English short names that `dueMinutes` must also
                    // produce, whatever the language of the machine.
                    if (event.happensOn(WeekdayMask::ofWeekday(day)))
                        ofDay << QLocale::c().dayName(day, QLocale::ShortFormat)
                                     + QString::asprintf(" %02d:%02d", event.time / 60, event.time % 60);
                }
            }
            // Sorted one day at a time, since sorting the whole week as text would put Fri before
            // Mon. Duplicates go because two lamps of a group share a minute that the scheduler
            // reports only once.
            ofDay.sort();
            ofDay.removeDuplicates();
            minutes << ofDay;
        }
        return minutes;
    }
    // Each day and minute at which a scheduler of its own finds `action` due, over a week
    // from a Monday, in the same form.
    QStringList dueMinutes(const std::shared_ptr<Action> &action)
    {
        // The firing check below reads the scheduler's log, so logging is turned up for the run
        // and put back afterwards; the setting is shared by the whole process.
        const int verbosity = Log::verbosity();
        Log::setVerbosity(1);
        const QDate monday(2024, 6, 10);
        // The clock is set before the scheduler exists, so that its first aim is worked out from
        // Monday midnight and not from wherever an earlier row left the time.
        clock.setLocal(monday, QTime(0, 0));
        StandaloneScheduler own(defaults, clock, &targets);
        own.list.addAction(action);
        // Exclusive: an event at 00:00 on the following Monday belongs to the next week and would
        // otherwise be counted twice.
        const QDateTime end(monday.addDays(7), QTime(0, 0), clock.timeZone());
        QStringList minutes;
        // Time jumps straight to the minute the scheduler aims at. Firing the timer makes it aim
        // anew, and the loop ends when there is no aim or the aim lies beyond the week.
        for (auto at = own.scheduler.aimedAt(); at && *at < end; at = own.scheduler.aimedAt()) {
            clock.set(*at);
            // Made anew for each firing, so the text searched below holds nothing from earlier
            // ones.
            StderrCapture log;
            own.scheduler.timerFired();
            // The scheduler may wake with nothing to carry out. Such a firing logs an empty list
            // of relevant actions and must not count as a due minute.
            if (!log.text().contains(u"relevant actions is ()"_s))
                minutes << clock.local().toString(u"ddd HH:mm"_s);
        }
        Log::setVerbosity(verbosity);
        return minutes;
    }

    // Replaces the whole stored list with this one preset. A null `inclusion` leaves the key out,
    // which is a different case from an empty list of flags.
    void storePreset(const QString &id, const PlistArray &strips, const PlistValue &inclusion = {})
    {
        PlistDict preset;
        preset.insert(u"ID"_s, id);
        preset.insert(u"strips"_s, strips);
        if (!inclusion.isNull())
            preset.insert(u"inclusion"_s, inclusion);
        PlistArray presets;
        presets.append(preset);
        defaults.setValue(u"presets"_s, presets);
    }
    static PlistDict entry(std::initializer_list<std::pair<QString, PlistValue>> values)
    {
        PlistDict dict;
        for (const auto &[key, value] : values)
            dict.insert(key, value);
        return dict;
    }
};

TEST_F(ChartModelTest, WeekdayMasksAndTheirShiftPastMidnight)
{
    struct Row
    {
        const char *days; // Monday first
        const char *mask;
        const char *shifted;
    };
    // Monday is 64 and each later day half the one before, down to Sunday as 1. Shifting moves
    // each day to the next and takes Sunday round to Monday: Saturday and Sunday are 2 + 1 = 3 and
    // become 1 + 64 = 65. The text is padded to three digits.
    const Row rows[] = {
        {"1000000", "064", "032"}, {"0000001", "001", "064"}, {"1111111", "127", "127"},
        {"0000000", "000", "000"}, {"0000011", "003", "065"}, {"0010100", "020", "010"},
    };
    for (const Row &row : rows) {
        auto action = schedule(u"A"_s, {});
        setDays(*action, row.days);
        EXPECT_EQ(ChartDataSource::getBinaryForWeekdays(*action), QString::fromLatin1(row.mask)) << row.days;
        EXPECT_EQ(ChartDataSource::getShiftedBinaryForWeekdays(*action), QString::fromLatin1(row.shifted)) << row.days;
    }
    // An absent flag is an unticked day.
    PlistDict bare;
    bare.insert(u"mon"_s, true);
    EXPECT_EQ(ChartDataSource::getBinaryForWeekdays(Action(bare, defaults)), u"064"_s);
    // The leading zero does not make the text octal. Text that is no number, or 999 when a full
    // week is only 127, yields no days.
    EXPECT_EQ(WeekdayMask::fromText(u"064"_s), 64);
    EXPECT_EQ(WeekdayMask::fromText(u"junk"_s), 0);
    EXPECT_EQ(WeekdayMask::fromText(u"999"_s), 0);
}

TEST_F(ChartModelTest, OneLampSchedulesBecomeEventsSortedByTime)
{
    struct Row
    {
        int kind;
        const char *on;
        const char *off;
        const char *days;
        QStringList expected;
    };
    // An on and off schedule becomes two events, code 1 and code 2. For 22:00 to 06:00 on Mondays
    // these are minute 1320 on 064 and minute 360 on 032, which is Tuesday. Events are ordered by
    // minute alone, so the switch-off comes first although it happens a day later.
    const Row rows[] = {
        // Off after midnight falls on the next day.
        {0, "22:00", "06:00", "1000000", {u"d073 2 360 032"_s, u"d073 1 1320 064"_s}},
        {0, "06:00", "22:00", "1000000", {u"d073 1 360 064"_s, u"d073 2 1320 064"_s}},
        // Equal times cross midnight.
        {0, "07:00", "07:00", "1000000", {u"d073 1 420 064"_s, u"d073 2 420 032"_s}},
        {0, "22:00", "06:00", "1111111", {u"d073 2 360 127"_s, u"d073 1 1320 127"_s}},
        // A kind that only switches off keeps its days, whatever its unused on time.
        {2, "22:00", "06:00", "1000000", {u"d073 2 360 064"_s}},
        {6, "23:00", "22:00", "0000001", {u"d073 6 1320 001"_s}},
        {6, "06:00", "22:00", "0000001", {u"d073 6 1320 001"_s}},
        {3, "08:30", "09:00", "1000000", {u"d073 3 510 064"_s}},
        {5, "08:30", "09:00", "1000000", {u"d073 5 510 064"_s}},
        {8, "08:30", "09:00", "1000000", {u"d073 8 510 064"_s}},
        // A bad off time drops only the switch-off.
        {0, "08:00", "junk", "1000000", {u"d073 1 480 064"_s}},
        // Listening, and a preset recall aimed at a lamp, show nothing.
        {4, "08:00", "09:00", "1111111", {}},
        {7, "08:00", "09:00", "1111111", {}},
        {99, "08:00", "09:00", "1111111", {}},
    };
    for (const Row &row : rows) {
        auto action = schedule(u"A"_s, {{u"action"_s, row.kind},
                                        {u"ontime"_s, QString::fromLatin1(row.on)},
                                        {u"offtime"_s, QString::fromLatin1(row.off)}});
        setDays(*action, row.days);
        EXPECT_EQ(events(), row.expected) << row.kind << ' ' << row.on << '-' << row.off;
        // Removed so that the next row is charted alone.
        list.removeAction(action.get());
    }
    // With the last schedule gone there is no table at all, not an empty one.
    EXPECT_FALSE(dataSource.getRenderedEvents().has_value());
}

TEST_F(ChartModelTest, TheChartShowsWhenTheSchedulerCarriesEachKindOut)
{
    lamps.addGroup(u"g1"_s, {{u"dA"_s, u"Alpha"_s}, {u"dB"_s, u"Beta"_s}});
    PlistArray strips;
    strips.append(entry({{u"id"_s, u"dA"_s}, {u"label"_s, u"Alpha"_s}, {u"onoff"_s, true}}));
    strips.append(entry({{u"id"_s, u"dB"_s}, {u"label"_s, u"Beta"_s}, {u"onoff"_s, false}}));
    storePreset(u"20240612101010"_s, strips);
    struct Row
    {
        const char *what;
        int kind;
        const char *on;
        const char *off;
        const char *days; // Monday first
        std::initializer_list<std::pair<QString, PlistValue>> target;
    };
    // Kept as named variables because copying an initializer_list copies no elements. The copies
    // in `rows` refer to the arrays of these two, which live until the end of the test.
    const std::initializer_list<std::pair<QString, PlistValue>> group{{u"group"_s, true}, {u"lampid"_s, u"g1"_s}};
    const std::initializer_list<std::pair<QString, PlistValue>> preset{
        {u"preset"_s, true}, {u"lamp"_s, u"preset: Evening"_s}, {u"lampid"_s, u"20240612101010"_s}};
    // The unused time of a one-time kind is set on either side of the used one, so that it would
    // show if it moved the day. Sunday 23:00 to 01:00 wraps round the week: the switch-off is
    // expected as "Mon 01:00", at the start of the list, and the switch-on as "Sun 23:00" at its
    // end.
    const Row rows[] = {
        {"on and off across midnight", 0, "22:00", "06:00", "0000010", {}},
        {"on and off within the day", 0, "06:00", "22:00", "0000010", {}},
        {"on and off across Sunday midnight", 0, "23:00", "01:00", "0000001", {}},
        {"off only, its unused on time later", 2, "13:00", "12:00", "0000010", {}},
        {"off only, its unused on time earlier", 2, "11:00", "12:00", "0000010", {}},
        {"on only", 1, "23:00", "01:00", "0000001", {}},
        {"colour change", 3, "23:30", "00:10", "1000000", {}},
        {"false dawn", 5, "05:00", "04:00", "0100000", {}},
        {"false dusk, its unused on time later", 6, "23:00", "21:00", "0010000", {}},
        {"effect", 8, "21:00", "07:00", "0000010", {}},
        {"group across midnight", 0, "22:00", "06:00", "0000010", group},
        {"preset", 7, "07:00", "06:00", "0001000", preset},
    };
    for (const Row &row : rows) {
        auto action = schedule(QString::fromLatin1(row.what), {{u"action"_s, row.kind},
                                                             {u"ontime"_s, QString::fromLatin1(row.on)},
                                                             {u"offtime"_s, QString::fromLatin1(row.off)}});
        // Applied after the fixture's own values, so a group or preset row replaces the Desk lamp
        // as the target.
        for (const auto &[key, value] : row.target)
            action->setObjectForKey(value, key);
        setDays(*action, row.days);
        EXPECT_EQ(chartedMinutes(), dueMinutes(action)) << row.what;
        // Two empty lists would also be equal, so the comparison alone could pass with nothing
        // charted and nothing fired.
        EXPECT_FALSE(chartedMinutes().isEmpty()) << row.what;
        list.removeAction(action.get());
    }
}

TEST_F(ChartModelTest, EventsCarryTheElementsValuesAndTheStoredSchedule)
{
    auto colour = schedule(u"A"_s, {{u"action"_s, 1}, {u"ontime"_s, u"08:00"_s}, {u"colourbrightness"_s, true}});
    auto effect = schedule(u"B"_s, {{u"action"_s, 8}, {u"ontime"_s, u"09:00"_s}, {u"effectID"_s, u"fx1"_s}});
    // Varied schedules are charted at their drawn times.
    schedule(u"C"_s, {{u"action"_s, 1}, {u"ontime"_s, u"10:00"_s}, {u"vary"_s, true}, {u"randomisedontime"_s, u"10:17"_s}});
    // A disabled schedule leaves no event, hence three events from four schedules.
    schedule(u"D"_s, {{u"action"_s, 1}, {u"ontime"_s, u"11:00"_s}, {u"enabled"_s, false}});

    const auto &table = dataSource.getRenderedEvents();
    ASSERT_TRUE(table);
    ASSERT_EQ(table->size(), 1);
    const QList<ChartEvent> &row = table->first().events;
    ASSERT_EQ(row.size(), 3);
    // Compares pointers: the event refers to the stored schedule itself, not to a copy with equal
    // values.
    EXPECT_EQ(row[0].object, colour);
    EXPECT_EQ(row[0].lamp, u"lamp: Desk"_s);
    EXPECT_EQ(row[0].colourBrightness, true);
    // Only the colour flag was set, so the three numbers are the initial ones of a new schedule.
    EXPECT_EQ(row[0].colour, 9948.0);
    EXPECT_EQ(row[0].saturation, 30.0);
    EXPECT_EQ(row[0].brightness, 225.0);
    EXPECT_FALSE(row[0].effectID);
    EXPECT_EQ(row[1].object, effect);
    EXPECT_EQ(row[1].effectID, u"fx1"_s);
    EXPECT_FALSE(row[1].colourBrightness);
    EXPECT_FALSE(row[1].preset);
    EXPECT_EQ(row[2].time, 10 * 60 + 17);
}

TEST_F(ChartModelTest, AGroupScheduleIsShownOnEachMemberLamp)
{
    lamps.addGroup(u"g1"_s, {{u"d1"_s, u"Desk"_s}, {u"d2"_s, u"Arc"_s}, {u"d3"_s, u"Bed"_s}});
    // A group without members and, further down, a group the directory does not know both add no
    // rows.
    lamps.addGroup(u"empty"_s, {});
    auto group = schedule(u"G"_s, {{u"group"_s, true}, {u"lampid"_s, u"g1"_s}, {u"lamp"_s, u"group: Upstairs"_s},
                                   {u"action"_s, 0}, {u"ontime"_s, u"18:00"_s}, {u"offtime"_s, u"23:00"_s},
                                   {u"colourbrightness"_s, true}, {u"colour"_s, 100}});
    schedule(u"E"_s, {{u"group"_s, true}, {u"lampid"_s, u"empty"_s}, {u"action"_s, 1}});
    schedule(u"U"_s, {{u"group"_s, true}, {u"lampid"_s, u"unknown"_s}, {u"action"_s, 1}});

    const auto &table = dataSource.getRenderedEvents();
    ASSERT_TRUE(table);
    // Rows by title.
    QStringList rows;
    for (const ChartRow &row : *table) {
        // The size is read before the new text is appended, so it is the index of the current row.
        // This ties the title to the lamp ID at the same position.
        rows << row.lampID + u' ' + dataSource.qvGanttChartTitleForRow(nullptr, static_cast<int>(rows.size()));
        ASSERT_EQ(row.events.size(), 2);
        for (const ChartEvent &event : row.events) {
            // The events are made from copies for single lamps, yet they point back to the group
            // schedule in the list and are no longer marked as a group.
            EXPECT_EQ(event.object, group);
            EXPECT_FALSE(event.group);
            EXPECT_EQ(event.colour, 100.0);
        }
    }
    EXPECT_EQ(rows, (QStringList{u"d2 Arc"_s, u"d3 Bed"_s, u"d1 Desk"_s}));
    EXPECT_EQ(dataSource.numberOfRowsInGanttChart(nullptr), 3);

    // A disabled group shows nothing; the copies keep the group's times and days.
    const auto copies = dataSource.breakDownActionForRendering(group);
    // The copies come in member order, Desk first, unlike the chart rows, which are sorted by
    // title.
    ASSERT_EQ(copies.size(), 3);
    EXPECT_EQ(copies[0]->objectForKey(u"lamp"_s).toString(), u"lamp: Desk"_s);
    EXPECT_EQ(copies[0]->objectForKey(u"offtime"_s).toString(), u"23:00"_s);
    EXPECT_NE(copies[0].get(), group.get());
    group->setEnabled(false);
    EXPECT_TRUE(dataSource.breakDownActionForRendering(group).isEmpty());
}

TEST_F(ChartModelTest, APresetScheduleShowsTheLampsThePresetApplies)
{
    PlistArray strips;
    strips.append(entry({{u"id"_s, u"dA"_s}, {u"label"_s, u"Alpha"_s}, {u"onoff"_s, true}, {u"brightness"_s, 200},
                         {u"colour"_s, 1000}, {u"saturation"_s, 255}}));
    strips.append(entry({{u"id"_s, u"dA-0"_s}, {u"brightness"_s, 10}})); // a zone: not counted, not shown
    strips.append(entry({{u"id"_s, u"dB"_s}, {u"label"_s, u"Beta"_s}, {u"onoff"_s, false}}));
    strips.append(entry({{u"id"_s, u"dC"_s}, {u"label"_s, u"Gamma"_s}})); // beyond the flags: included
    // Flags are matched to lamp entries by position, with zones left out: true goes to dA and
    // false to dB, while dC has no flag and is included. If the zone were counted, it would take
    // the false and dB would appear in the chart.
    PlistArray inclusion;
    inclusion.append(true);
    inclusion.append(false);
    storePreset(u"20240612101010"_s, strips, inclusion);
    // The off time differs from the on time so that it would show if it were used; a preset has
    // only the one moment, minute 420.
    auto preset = schedule(u"P"_s, {{u"preset"_s, true}, {u"lampid"_s, u"20240612101010"_s}, {u"action"_s, 7},
                                    {u"ontime"_s, u"07:00"_s}, {u"offtime"_s, u"08:00"_s}});
    setDays(*preset, "1000000");

    // The whole preset is recalled at the on time: the lamps it switches off go off then.
    EXPECT_EQ(events(), (QStringList{u"dA 1 420 064"_s, u"dC 2 420 064"_s}));
    // A reference into the kept table, so it must not be read after the `clearRenderedEvents`
    // further down.
    const ChartEvent &alpha = dataSource.getRenderedEvents()->first().events.first();
    EXPECT_EQ(alpha.object, preset);
    EXPECT_EQ(alpha.lamp, u"lamp: Alpha"_s);
    // A strip stores whiteness, and the chart turns it round: 255 - 255 is 0.
    EXPECT_EQ(alpha.saturation, 0.0); // white in the preset
    EXPECT_EQ(alpha.brightness, 200.0);
    EXPECT_EQ(alpha.colourBrightness, true);

    // Without the inclusion list every lamp entry is taken; an entry without colour
    // keeps the initial colour of a new schedule.
    storePreset(u"20240612101010"_s, strips);
    // Writing to the settings does not reach the table, so it has to be dropped for the new preset
    // to show.
    dataSource.clearRenderedEvents();
    EXPECT_EQ(events(), (QStringList{u"dA 1 420 064"_s, u"dB 2 420 064"_s, u"dC 2 420 064"_s}));
    EXPECT_EQ(dataSource.getRenderedEvents()->at(1).events.first().colour, 9948.0);
}

TEST_F(ChartModelTest, MissingPresetsAreLoggedAndShowNothing)
{
    // The messages checked here need logging turned on. The level is global, so the end of the
    // test sets it back to 0 for the tests that follow.
    Log::setVerbosity(1);
    schedule(u"P"_s, {{u"preset"_s, true}, {u"lampid"_s, u"42"_s}, {u"action"_s, 7}});
    {
        StderrCapture capture;
        EXPECT_FALSE(dataSource.getRenderedEvents());
        EXPECT_TRUE(capture.text().contains(u"no presets found"_s));
    }
    // No clearing is needed here: a missing table is not kept, so the next call searches again and
    // now logs that the list exists but lacks preset 42.
    storePreset(u"41"_s, {});
    StderrCapture capture;
    EXPECT_FALSE(dataSource.getRenderedEvents());
    EXPECT_TRUE(capture.text().contains(u"couldn't find preset 42"_s));
    Log::setVerbosity(0);
}

TEST_F(ChartModelTest, HostilePresetRecordsShowNothingAndAbortNothing)
{
    auto preset = schedule(u"P"_s, {{u"preset"_s, true}, {u"lampid"_s, u"7"_s}, {u"action"_s, 7}});
    PlistDict junkStrips;
    junkStrips.insert(u"ID"_s, 7);
    junkStrips.insert(u"strips"_s, u"not a list"_s);
    // The copy is taken before the insert, so the inclusion is a dictionary holding just the ID
    // and the strips, where a list of flags is expected.
    junkStrips.insert(u"inclusion"_s, junkStrips.deepCopy());
    PlistArray junkEntries;
    junkEntries.append(u"text"_s);
    junkEntries.append(PlistArray());
    const PlistValue stored[] = {u"text"_s, PlistArray(), junkEntries};
    for (const PlistValue &value : stored) {
        PlistArray presets;
        presets.append(value);
        presets.append(junkStrips);
        // An array value becomes the whole preset list: once empty, once holding a text and an
        // array in place of records. The plain text instead sits in a list in front of the
        // malformed record, so the search has to get past it.
        defaults.setValue(u"presets"_s, value.isArray() ? value : presets);
        dataSource.clearRenderedEvents();
        EXPECT_FALSE(dataSource.getRenderedEvents());
        // Called directly as well, so the breakdown itself is seen to yield nothing, apart from
        // the table built on it.
        EXPECT_TRUE(dataSource.breakDownActionForRendering(preset).isEmpty());
    }
}

TEST_F(ChartModelTest, TheTableIsKeptUntilCleared)
{
    auto action = schedule(u"A"_s, {{u"action"_s, 1}, {u"ontime"_s, u"08:00"_s}});
    // Asserted, not just expected, because the next lines read through the optional.
    ASSERT_TRUE(dataSource.getRenderedEvents());
    EXPECT_EQ(dataSource.getRenderedEvents()->first().events.first().time, 480);

    // A change the list does not tell of shows once the table is cleared.
    action->setObjectForKey(u"09:00"_s, u"ontime"_s);
    // Still 8 * 60 = 480: the schedule was changed directly, not through a fixture helper that
    // clears the table. After clearing, the same call gives 540.
    EXPECT_EQ(dataSource.getRenderedEvents()->first().events.first().time, 480);
    dataSource.clearRenderedEvents();
    EXPECT_EQ(dataSource.getRenderedEvents()->first().events.first().time, 540);

    // Changes to the list clear it: a removed schedule is not left in the chart.
    list.removeAction(action.get());
    EXPECT_FALSE(dataSource.renderedEvents());
    EXPECT_FALSE(dataSource.getRenderedEvents());
}

} // namespace
