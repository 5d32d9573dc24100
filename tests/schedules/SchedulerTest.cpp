/*
 * Moves a hand-set clock past the times of schedules and compares the calls recorded by the
 * targets with those expected. A test sets the clock first and then adds schedules, because a
 * change to the list makes the scheduler aim afresh from the time it then is. The aim can be read
 * as a slot (a local date and a minute of the day, so 07:00 is 420), as a moment, or as an
 * interval in milliseconds. Tests either run the clock on to a given local time or call timerFired
 * by hand at a chosen moment.
 */
#include "tests/schedules/ScheduleFixture.h"

#include "schedules/ScheduleSlot.h"

#include <QEventLoop>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Wednesday 12 June 2024: no change of daylight-saving time near it.
const QDate Wednesday(2024, 6, 12);

class SchedulerTest : public ScheduleFixture
{
protected:
    // The default lamp ID is the one the expected calls name, as in "lampOn d073 1". The returned
    // action is the one held in the list, so a test can go on to edit it.
    std::shared_ptr<Action> switchOn(const QString &time, const QString &lampID = u"d073"_s)
    {
        return add({{u"action"_s, 1}, {u"ontime"_s, time}, {u"lampid"_s, lampID}});
    }
    // The order of the IDs matters: a recall is reported by the preset's place in this array, not
    // by its ID. With 4 and 9 stored, recalling 9 gives "preset 1".
    void storePresets(std::initializer_list<int> ids)
    {
        PlistArray presets;
        for (const int id : ids) {
            PlistDict preset;
            preset.insert(u"ID"_s, id);
            presets.append(preset);
        }
        defaults.setValue(u"presets"_s, presets);
    }
};

TEST_F(SchedulerTest, AimsAtTheNextMinuteAfterTheCurrentOne)
{
    struct Row
    {
        QTime now;
        QStringList times;
        // Whole seconds: the interval in milliseconds is divided by 1000, which drops the rest.
        // Half a second before 07:00 therefore counts as 0.
        qint64 seconds;
        int minute;
    };
    // At 10:00:30 the time 10:01 is 30 seconds off and wins over 09:00, which has passed and is
    // next due tomorrow; its minute is 10 * 60 + 1 = 601. From 22:00 to 07:00 is nine hours, 32400
    // seconds. The same time listed twice makes one aim.
    const Row rows[] = {
        {QTime(10, 0, 30), {u"10:01"_s, u"09:00"_s}, 30, 601},
        {QTime(22, 0, 0), {u"07:00"_s}, 32400, 420},
        {QTime(7, 0, 0), {u"07:00"_s}, 86400, 420}, // the current minute is next due tomorrow
        {QTime(6, 59, 59, 500), {u"07:00"_s, u"07:00"_s}, 0, 420},
    };
    for (const Row &row : rows) {
        // A scheduler of its own for each row, so that the times of earlier rows cannot be the
        // nearest. It is built before the clock is set, which does no harm while its list is
        // empty: the aim comes with the first schedule added.
        StandaloneScheduler own(defaults, clock);
        clock.setLocal(Wednesday, row.now);
        for (const QString &time : row.times)
            addSchedule(own.list, {{u"action"_s, 1}, {u"ontime"_s, time}});
        EXPECT_EQ(own.scheduler.aimedInterval() / 1000, row.seconds) << row.now.toString().toStdString();
        EXPECT_EQ(own.scheduler.aimedSlot()->minute, row.minute);
    }
}

TEST_F(SchedulerTest, AfterAFiringTheSameTimeIsNextDueTomorrow)
{
    clock.setLocal(Wednesday, QTime(6, 0));
    switchOn(u"07:00"_s);
    EXPECT_EQ(runUntil(Wednesday, QTime(7, 0, 30)), QStringList{u"2024-06-12 07:00 lampOn d073 1"_s});
    // Seen from the very start of the minute just carried out, the next firing is a full day away,
    // not zero. Were the minute aimed at again, the lamp would be switched twice.
    clock.setLocal(Wednesday, QTime(7, 0, 0));
    EXPECT_EQ(scheduler.aimedInterval(), 86400 * 1000);
    EXPECT_EQ(scheduler.aimedSlot(), (ScheduleSlot{Wednesday.addDays(1), 420}));
}

// Which of the two times counts depends on the kind: 0 uses both (480 and 420), 6 only its off
// time (120), 3 only its on time (180), and 9 neither. A time that cannot be read adds nothing.
// Being disabled or not ticked for the day does not take a time out of the list, since that is
// judged only when the minute comes.
TEST_F(SchedulerTest, TimesOfEveryKindAimTheTimerWhateverTheirDayOrState)
{
    clock.setLocal(Wednesday, QTime(0, 0, 30));
    add({{u"action"_s, 0}, {u"ontime"_s, u"08:00"_s}, {u"offtime"_s, u"07:00"_s}, {u"enabled"_s, false}});
    add({{u"action"_s, 6}, {u"ontime"_s, u"01:00"_s}, {u"offtime"_s, u"02:00"_s}, {u"wed"_s, false}});
    add({{u"action"_s, 3}, {u"ontime"_s, u"03:00"_s}, {u"offtime"_s, u"04:00"_s}});
    add({{u"action"_s, 9}, {u"ontime"_s, u"05:00"_s}});
    add({{u"action"_s, 1}, {u"ontime"_s, u"never"_s}});
    EXPECT_EQ(scheduler.orderedList(), (QList<int>{120, 180, 420, 480}));
    // Nothing is due on any of them: each firing re-aims at the next.
    EXPECT_TRUE(runUntil(Wednesday, QTime(12, 0)).isEmpty());
    // All four times of Wednesday have passed by noon, so the aim wraps round to the earliest one,
    // 02:00, on the next day.
    EXPECT_EQ(scheduler.aimedSlot(), (ScheduleSlot{Wednesday.addDays(1), 120}));
}

TEST_F(SchedulerTest, FiresOnTheTickedWeekdaysOnly)
{
    // A Monday, so that day 1 of the loop is both Qt's dayOfWeek 1 and the first entry of
    // ActionKeys::Weekdays.
    const QDate monday(2024, 6, 10);
    for (int day = 1; day <= 7; ++day) {
        StandaloneScheduler own(defaults, clock, &targets);
        targets.calls.clear();
        clock.setLocal(monday, QTime(0, 0));
        // Filled in completely before it is added, so the scheduler first sees the action with its
        // time and its ticks in place.
        auto action = own.list.newAction();
        action->setObjectForKey(1, u"action"_s);
        action->setObjectForKey(u"12:00"_s, u"ontime"_s);
        for (int other = 1; other <= 7; ++other)
            action->setObjectForKey(other == day, ActionKeys::Weekdays[static_cast<std::size_t>(other - 1)]);
        own.list.addAction(action);
        QList<int> firedOn;
        // The timer comes round at noon on all seven days, ticked or not; the loop ends when the
        // aim reaches the following Monday. Without that bound it would go on for ever, as a new
        // aim follows each firing.
        while (own.scheduler.aimedAt()
               && *own.scheduler.aimedAt() < QDateTime(monday.addDays(7), QTime(0, 0), clock.timeZone())) {
            clock.set(*own.scheduler.aimedAt());
            // A firing on a day without a tick sends nothing, so a day counts only if the list of
            // calls has grown.
            const auto before = targets.calls.size();
            own.scheduler.timerFired();
            if (targets.calls.size() > before)
                firedOn << clock.local().date().dayOfWeek();
        }
        EXPECT_EQ(firedOn, QList<int>{day}) << ActionKeys::Weekdays[static_cast<std::size_t>(day - 1)].toStdString();
    }
}

// Each row is one schedule due at 07:00, fired once. Numbers that a row does not set, such as
// brightness=225, come with the new action.
TEST_F(SchedulerTest, WhatEachKindSends)
{
    storePresets({4, 9});
    storeEffects({{u"Rainbow"_s, u"E1"_s}});
    // The IDs that count as strips; an effect is sent only to one of these. A lamp and a group are
    // both listed because the two are tried in separate rows.
    targets.strips = {u"d073"_s, u"g1"_s};
    struct Row
    {
        const char *what;
        // Laid over a base record with an on time of 07:00 and the lamp d073, so a row need only
        // name what differs and may replace the lamp ID.
        std::initializer_list<std::pair<QString, PlistValue>> values;
        QStringList expected;
    };
    // A stored saturation of 0.0 goes out as 255, so the scale is reversed on the way. With on and
    // off in one minute the switch-on is sent first, which leaves the lamp off. A preset needs
    // both a target that names a preset and an ID that is stored: 9 is found at index 1, while 5
    // is found nowhere.
    const Row rows[] = {
        {"group switch-on with colour, saturation sent as whiteness",
         {{u"action"_s, 1}, {u"group"_s, true}, {u"lampid"_s, u"g1"_s}, {u"colourbrightness"_s, true}},
         {u"groupOn g1 1"_s, u"groupSettings g1 brightness=225 colour=9948 saturation=225"_s}},
        {"lamp switch-on without colour", {{u"action"_s, 1}}, {u"lampOn d073 1"_s}},
        {"on and off, at one minute", {{u"action"_s, 0}, {u"offtime"_s, u"07:00"_s}}, {u"lampOn d073 1"_s, u"lampOff"_s}},
        {"switch-off", {{u"action"_s, 2}, {u"offtime"_s, u"07:00"_s}}, {u"lampOn d073 0"_s}},
        {"colour change with warmth",
         {{u"action"_s, 3}, {u"colourbrightness"_s, true}, {u"warmth"_s, 2500}, {u"saturation"_s, 0.0}},
         {u"lampSettings d073 brightness=225 colour=9948 saturation=255 warmth=2500"_s}},
        {"colour change without colour", {{u"action"_s, 3}}, {}},
        {"listening", {{u"action"_s, 4}, {u"offtime"_s, u"07:00"_s}}, {}},
        {"false dawn", {{u"action"_s, 5}}, {}},
        {"false dusk", {{u"action"_s, 6}, {u"offtime"_s, u"07:00"_s}}, {}},
        {"preset by ID", {{u"action"_s, 7}, {u"lamp"_s, u"preset: Evening"_s}, {u"lampid"_s, 9}}, {u"preset 1"_s}},
        {"preset not stored", {{u"action"_s, 7}, {u"lamp"_s, u"preset: Evening"_s}, {u"lampid"_s, 5}}, {}},
        {"preset without a preset target", {{u"action"_s, 7}, {u"lamp"_s, u"lamp: Desk"_s}, {u"lampid"_s, 9}}, {}},
        {"effect on a lamp strip", {{u"action"_s, 8}, {u"effectID"_s, u"E1"_s}}, {u"effect d073 Rainbow"_s}},
        {"effect on a group strip", {{u"action"_s, 8}, {u"effectID"_s, u"E1"_s}, {u"lampid"_s, u"g1"_s}, {u"group"_s, true}},
         {u"effect g1 Rainbow"_s}},
        {"effect with an unknown ID", {{u"action"_s, 8}, {u"effectID"_s, u"E9"_s}}, {}},
    };
    for (const Row &row : rows) {
        StandaloneScheduler own(defaults, clock, &targets);
        targets.calls.clear();
        clock.setLocal(Wednesday, QTime(6, 59, 59));
        auto action = own.list.newAction();
        action->setObjectForKey(u"07:00"_s, u"ontime"_s);
        action->setObjectForKey(u"d073"_s, u"lampid"_s);
        for (const auto &[key, value] : row.values)
            action->setObjectForKey(value, key);
        own.list.addAction(action);
        // The aim is read without a check, so every row must leave a time that its kind uses. A
        // row for a kind that goes by its off time has to set that too.
        clock.set(*own.scheduler.aimedAt());
        own.scheduler.timerFired();
        QStringList expected = row.expected;
        // "lampOff" is shorthand of the table for the call that switches d073 off.
        expected.replaceInStrings(u"lampOff"_s, u"lampOn d073 0"_s);
        EXPECT_EQ(targets.calls, expected) << row.what;
    }
}

// Three kinds due in one minute must all be sent, in the order of the list. The preset comes
// first, so a scheduler that stopped after a recall would lose the effect and the colour change.
TEST_F(SchedulerTest, EveryScheduleDueInAMinuteIsCarriedOutARecalledPresetIncluded)
{
    storePresets({3});
    storeEffects({{u"Rainbow"_s, u"E1"_s}});
    targets.strips = {u"d073"_s};
    clock.setLocal(Wednesday, QTime(6, 0));
    const auto preset = add({{u"action"_s, 7}, {u"lamp"_s, u"preset: Night"_s}, {u"lampid"_s, 3},
                             {u"ontime"_s, u"07:00"_s}, {u"vary"_s, false}});
    add({{u"action"_s, 8}, {u"effectID"_s, u"E1"_s}, {u"lampid"_s, u"d073"_s}, {u"ontime"_s, u"07:00"_s}});
    add({{u"action"_s, 3}, {u"colourbrightness"_s, true}, {u"lampid"_s, u"d074"_s}, {u"ontime"_s, u"07:00"_s}});
    const QStringList eachDay{u"preset 0"_s, u"effect d073 Rainbow"_s,
                              u"lampSettings d074 brightness=225 colour=9948 saturation=225"_s};
    // Two days of three calls, six in all. The second day shows that the preset is aimed at again
    // after its first firing.
    QStringList expected;
    for (const QString &day : {u"2024-06-12 07:00 "_s, u"2024-06-13 07:00 "_s})
        for (const QString &call : eachDay)
            expected << day + call;
    EXPECT_EQ(runUntil(Wednesday.addDays(1), QTime(12, 0)), expected);
    // Carried out like any other, it draws its times anew (copies, as it does not vary).
    EXPECT_EQ(preset->getDictionary().string(u"randomisedontime"_s), u"07:00"_s);
}

// No strip and no effect is stored here, so nothing can be sent, yet the firing must still draw
// the time for the next day.
TEST_F(SchedulerTest, AnEffectWithoutItsStripStillDrawsNewTimes)
{
    clock.setLocal(Wednesday, QTime(6, 0));
    nextDraws({40});
    const auto effect = add({{u"action"_s, 8}, {u"effectID"_s, u"E1"_s}, {u"ontime"_s, u"07:00"_s}, {u"vary"_s, true}});
    EXPECT_TRUE(runUntil(Wednesday, QTime(8, 0)).isEmpty());
    // A draw of 30 leaves the time as it is, and any other moves it by the difference in minutes:
    // 40 gives ten minutes later, 07:10.
    EXPECT_EQ(effect->getDictionary().string(u"randomisedontime"_s), u"07:10"_s);
}

TEST_F(SchedulerTest, ASwitchOffAfterMidnightBelongsToTheDayBefore)
{
    // Ticked on Wednesday only: on Wednesday 23:00, off Thursday 01:00; no switch-off
    // on Wednesday 01:00, which would end Tuesday's evening.
    clock.setLocal(Wednesday, QTime(0, 0));
    auto evening = add({{u"action"_s, 0}, {u"ontime"_s, u"23:00"_s}, {u"offtime"_s, u"01:00"_s}, {u"lampid"_s, u"d073"_s}});
    // The ticks are changed after the schedule was added and without a call of actionsEdited. That
    // is enough because ticks do not move the aim; they are looked at when a minute is carried
    // out.
    for (const QString &day : ActionKeys::Weekdays)
        evening->setObjectForKey(day == u"wed"_s, day);
    // Running on to Saturday also shows that Thursday evening, which is not ticked, switches
    // nothing on.
    EXPECT_EQ(runUntil(Wednesday.addDays(3), QTime(0, 0)),
              (QStringList{u"2024-06-12 23:00 lampOn d073 1"_s, u"2024-06-13 01:00 lampOn d073 0"_s}));
}

TEST_F(SchedulerTest, AVariedScheduleFiresOnceADay)
{
    // Each firing draws again; a draw later on the same day waits for the next day.
    clock.setLocal(Wednesday, QTime(6, 0));
    // The first firing uses the plain 07:00, as nothing is drawn yet. It draws 50, which is 20
    // minutes later: 07:20 is still ahead on the same day but must wait for Thursday. Thursday's
    // firing draws 10, which is 20 minutes earlier, so Friday's comes at 06:40.
    nextDraws({50, 0, 10, 0}); // on and off, at each firing
    add({{u"action"_s, 1}, {u"ontime"_s, u"07:00"_s}, {u"vary"_s, true}, {u"lampid"_s, u"d073"_s}});
    EXPECT_EQ(runUntil(Wednesday.addDays(2), QTime(23, 0)),
              (QStringList{u"2024-06-12 07:00 lampOn d073 1"_s, u"2024-06-13 07:20 lampOn d073 1"_s,
                           u"2024-06-14 06:40 lampOn d073 1"_s}));
}

// The timer may come early, late or more often than needed; a minute must be carried out exactly
// once in each case.
TEST_F(SchedulerTest, EachDueMinuteIsCarriedOutOnce)
{
    clock.setLocal(Wednesday, QTime(6, 0));
    switchOn(u"07:00"_s, u"a"_s);
    switchOn(u"07:01"_s, u"b"_s);
    // Kept now, since the aim moves on when the minute is carried out.
    const QDateTime sevenOClock = *scheduler.aimedAt();

    // Early: nothing, and the same minute stays aimed.
    clock.set(sevenOClock.addMSecs(-300));
    scheduler.timerFired();
    EXPECT_TRUE(targets.calls.isEmpty());
    EXPECT_EQ(scheduler.aimedSlot()->minute, 420);

    // Late by more than a minute: 07:00 is carried out, and 07:01 is due at once.
    clock.set(sevenOClock.addSecs(70));
    scheduler.timerFired();
    EXPECT_EQ(targets.calls, QStringList{u"lampOn a 1"_s});
    EXPECT_EQ(scheduler.aimedSlot()->minute, 421);
    // A minute that is already past gives an interval of 0, not a negative one.
    EXPECT_EQ(scheduler.aimedInterval(), 0);
    // The first call carries out 07:01. The second call and the wake find nothing left that is
    // due, so the list of calls must not grow again.
    scheduler.timerFired();
    scheduler.timerFired();
    scheduler.makeWake();
    EXPECT_EQ(targets.calls, (QStringList{u"lampOn a 1"_s, u"lampOn b 1"_s}));
    EXPECT_EQ(scheduler.aimedSlot(), (ScheduleSlot{Wednesday.addDays(1), 420}));
}

// In the current minute a newly added time waits until tomorrow, but one that was already aimed at
// must stay due. Otherwise an edit made just after 07:00, before the timer came round, would lose
// that day's switch-on.
TEST_F(SchedulerTest, AnEditBeforeAnOverdueTimerFiredKeepsItsMinuteDue)
{
    clock.setLocal(Wednesday, QTime(6, 0));
    switchOn(u"07:00"_s);
    clock.setLocal(Wednesday, QTime(7, 0, 20)); // the timer has not come round yet
    list.actionsEdited();
    EXPECT_EQ(scheduler.aimedSlot()->minute, 420);
    scheduler.timerFired();
    EXPECT_EQ(targets.calls, QStringList{u"lampOn d073 1"_s});
}

// The clock is moved in two ways: jumpSecs stands for a sleep, setLocal for time spent awake. What
// fell due in a sleep is dropped, what fell due while awake is made up.
TEST_F(SchedulerTest, NothingThatFellDueInASleepIsMadeUpHoweverShort)
{
    // After a sleep the wake notice, the timer and an edit can arrive in any order, and the
    // outcome must not depend on which is first.
    enum class Told { WakeFirst, TimerFirst, EditFirst };
    struct Row
    {
        const char *what;
        QTime asleep; // until 08:12
        Told told;
    };
    // Every sleep spans 08:10 and ends before 08:15. The shortest lasts four minutes, the longest
    // two hours.
    const Row rows[] = {
        {"a jump from 07:58:55, the wake told first", QTime(7, 58, 55), Told::WakeFirst},
        {"a jump from 07:58:55, the timer first", QTime(7, 58, 55), Told::TimerFirst},
        {"four minutes, the wake told first", QTime(8, 8), Told::WakeFirst},
        {"four minutes, the timer first", QTime(8, 8), Told::TimerFirst},
        {"four minutes, an edit before the wake is told", QTime(8, 8), Told::EditFirst},
        {"two hours", QTime(6, 12), Told::TimerFirst},
    };
    for (const Row &row : rows) {
        StandaloneScheduler own(defaults, clock, &targets);
        targets.calls.clear();
        clock.setLocal(Wednesday, QTime(6, 0));
        for (const auto &[time, lamp] : {std::pair{u"08:10"_s, u"a"_s}, std::pair{u"08:15"_s, u"b"_s}})
            addSchedule(own.list, {{u"action"_s, 1}, {u"ontime"_s, time}, {u"lampid"_s, lamp}});
        // Nothing falls due between 06:00 and the start of the sleep, so the clock can be moved
        // there without a firing.
        clock.setLocal(Wednesday, row.asleep);
        clock.jumpSecs(row.asleep.secsTo(QTime(8, 12)));
        switch (row.told) {
        case Told::WakeFirst:
            own.scheduler.makeWake();
            own.scheduler.timerFired();
            break;
        // Here the scheduler has not been told of the wake and has to notice the jump by itself;
        // otherwise it would carry out 08:10 like any late minute.
        case Told::TimerFirst:
            own.scheduler.timerFired();
            own.scheduler.makeWake();
            break;
        case Told::EditFirst:
            own.list.actionsEdited();
            own.scheduler.timerFired();
            break;
        }
        EXPECT_TRUE(targets.calls.isEmpty()) << row.what;
        // 08:10 is passed over for the day, while 08:15, still ahead, keeps its place.
        EXPECT_EQ(own.scheduler.aimedSlot(), (ScheduleSlot{Wednesday, 8 * 60 + 15})) << row.what;
    }

    // A computer that stayed awake but was too busy for the timer still catches up.
    clock.setLocal(Wednesday, QTime(8, 0));
    switchOn(u"08:10"_s);
    // Four minutes late, as in the shorter sleeps above, but awake all the time, so 08:10 is still
    // carried out.
    clock.setLocal(Wednesday, QTime(8, 14));
    scheduler.timerFired();
    EXPECT_EQ(targets.calls, QStringList{u"lampOn d073 1"_s});
}

TEST_F(SchedulerTest, ChangesToTheListReAim)
{
    clock.setLocal(Wednesday, QTime(6, 0));
    int changes = 0;
    QObject::connect(&list, &ScheduleList::actionsChanged, &list, [&changes] { ++changes; });
    const auto seven = switchOn(u"07:00"_s);
    const auto eight = switchOn(u"08:00"_s);
    // Setting a value does not tell the list; the scheduler learns of the new time through
    // actionsEdited. With 07:00 moved to 09:00, the earliest is then 08:00, minute 480.
    seven->setObjectForKey(u"09:00"_s, u"ontime"_s);
    list.actionsEdited();
    EXPECT_EQ(scheduler.aimedSlot()->minute, 480);
    list.removeAction(eight.get());
    EXPECT_EQ(scheduler.aimedSlot()->minute, 540);

    // An import replaces the stored list; the reload aims at its times.
    list.saveActions(); // not loaded yet: the store is left alone
    // The list was never loaded in this test. Saving it regardless would replace a stored list
    // that nobody had read.
    EXPECT_FALSE(defaults.isStored(ScheduleListKey));
    PlistArray imported;
    // A new action serves only as a source of a complete record; it is not added to the list and
    // does not count as a change.
    PlistDict record = list.newAction()->getDictionary();
    record.insert(u"ontime"_s, u"06:30"_s);
    imported.append(record);
    defaults.setValue(ScheduleListKey, imported);
    list.reloadActions();
    EXPECT_EQ(scheduler.aimedSlot()->minute, 390);

    // The reload left only the imported record, so removing it empties the list, and an empty list
    // has no aim.
    list.removeAction(list.collection().first().get());
    EXPECT_FALSE(scheduler.aimedSlot());
    // Two additions, one edit, two removals and one reload. Saving and setting values signal
    // nothing.
    EXPECT_EQ(changes, 6);
}

TEST_F(SchedulerTest, TheListIsStoredAndLoaded)
{
    clock.setLocal(Wednesday, QTime(6, 0));
    // Loading comes first even though nothing is stored yet, because a list that was not loaded is
    // not saved.
    manager.awakeFromNib();
    switchOn(u"07:00"_s)->setObjectForKey(u"Morning"_s, u"name"_s);
    list.saveActions();

    ScheduleManager next(defaults);
    // The clock must be in place before awakeFromNib, which loads the list and aims at once.
    next.setClock(&clock);
    next.awakeFromNib();
    // Stops the test here if nothing was loaded, as first() must not be called on an empty list.
    ASSERT_EQ(next.list().collection().size(), 1);
    EXPECT_EQ(next.list().collection().first()->getDictionary(), list.collection().first()->getDictionary());
    EXPECT_EQ(next.scheduler().aimedSlot()->minute, 420);
}

// Wrong types, unreadable times and numbers out of range must neither crash the load nor set off a
// firing.
TEST_F(SchedulerTest, StoredRecordsOfAnyShapeAreSurvived)
{
    PlistArray stored;
    stored.append(u"not a record"_s);
    stored.append(42);
    const std::initializer_list<std::pair<QString, PlistValue>> hostile[] = {
        {{u"action"_s, PlistDict()}, {u"ontime"_s, 7}, {u"mon"_s, u"maybe"_s}},
        {{u"action"_s, u"1"_s}, {u"ontime"_s, PlistArray()}, {u"offtime"_s, u"::"_s}},
        {{u"action"_s, 0}, {u"ontime"_s, u"99999999999999999999:1"_s}, {u"offtime"_s, u"-5:-5"_s}},
        {{u"action"_s, 1e300}, {u"vary"_s, true}, {u"ontime"_s, u"23:59"_s}, {u"randomisedontime"_s, 3.5}},
        {{u"action"_s, 7}, {u"lamp"_s, u"preset"_s}, {u"lampid"_s, PlistArray()}, {u"ontime"_s, u"10:00"_s}},
        {{u"action"_s, 8}, {u"effectID"_s, PlistDict()}, {u"ontime"_s, u"10:00"_s}, {u"lampid"_s, 1.5}},
        {{u"action"_s, 3}, {u"colourbrightness"_s, true}, {u"ontime"_s, u"10:00"_s}, {u"brightness"_s, u"bright"_s},
         {u"enabled"_s, true}, {u"wed"_s, true}},
    };
    for (const auto &values : hostile) {
        PlistDict record;
        for (const auto &[key, value] : values)
            record.insert(key, value);
        stored.append(record);
    }
    defaults.setValue(ScheduleListKey, stored);
    // Text where storePresets would put an array: the lookup of a preset has to cope with that as
    // well.
    defaults.setValue(u"presets"_s, u"none"_s);
    defaults.setValue(u"effects"_s, PlistDict());
    clock.setLocal(Wednesday, QTime(0, 0));
    manager.awakeFromNib();
    // Nine entries were stored; the text and the number are dropped, while the seven records stay,
    // however odd their values.
    EXPECT_EQ(list.collection().size(), 7);
    // Only the one well-formed enough to act: a colour change with what it could read.
    EXPECT_EQ(runUntil(Wednesday.addDays(2), QTime(0, 0)),
              QStringList{u"2024-06-12 10:00 lampSettings  brightness=0 saturation=255"_s});
}

TEST_F(SchedulerTest, TheTimerFiresInANestedEventLoop)
{
    // As while a menu is open: the real timer, with the clock running in real time.
    clock.setLocal(Wednesday, QTime(6, 59, 59, 900));
    // From here the clock runs by itself and the scheduler's own timer has to fire, 100 ms after
    // the start. No test code calls timerFired.
    clock.run();
    switchOn(u"07:00"_s);
    QEventLoop menuLoop;
    // An upper limit, so that a timer that never fires makes the test fail instead of hang.
    QTimer::singleShot(2000, &menuLoop, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &menuLoop, [this, &menuLoop] {
        if (!targets.calls.isEmpty())
            menuLoop.quit();
    });
    // Looks every 5 ms, so a passing run ends soon after the call instead of taking the full two
    // seconds.
    poll.start(5);
    menuLoop.exec();
    EXPECT_EQ(targets.calls, QStringList{u"lampOn d073 1"_s});
}

// Adds nothing of its own: the zone the fixture uses by default has London's clock changes. The
// class only groups the tests that depend on them.
class LondonTest : public SchedulerTest
{
};

TEST_F(LondonTest, SpringForwardFiresEachTimeOnceAndTheSkippedHourAtItsEnd)
{
    // 31 March 2024: at 01:00 GMT the clocks go to 02:00 BST.
    const QDate saturday(2024, 3, 30);
    clock.setLocal(saturday, QTime(3, 0));
    switchOn(u"02:30"_s, u"c"_s);
    // Aimed at the local time: 22.5 hours away, not the 23.5 hours of the clock face.
    EXPECT_EQ(scheduler.aimedInterval() / 1000, 22 * 3600 + 30 * 60);
    switchOn(u"00:30"_s, u"a"_s);
    switchOn(u"01:30"_s, u"b"_s);
    // 01:30 does not exist on the 31st and is carried out at 02:00, where the gap ends. It neither
    // drops out nor merges with 02:30, and a day later it is back at 01:30.
    EXPECT_EQ(runUntil(saturday.addDays(2), QTime(3, 0)),
              (QStringList{u"2024-03-31 00:30 lampOn a 1"_s, u"2024-03-31 02:00 lampOn b 1"_s,
                           u"2024-03-31 02:30 lampOn c 1"_s, u"2024-04-01 00:30 lampOn a 1"_s,
                           u"2024-04-01 01:30 lampOn b 1"_s, u"2024-04-01 02:30 lampOn c 1"_s}));
}

TEST_F(LondonTest, FallBackFiresTheRepeatedHourOnce)
{
    // 27 October 2024: at 02:00 BST the clocks go back to 01:00 GMT.
    const QDate saturday(2024, 10, 26);
    clock.setLocal(saturday, QTime(12, 0));
    switchOn(u"03:00"_s, u"b"_s);
    EXPECT_EQ(scheduler.aimedInterval() / 1000, 16 * 3600); // the clock face shows 15 hours
    switchOn(u"01:30"_s, u"a"_s);
    EXPECT_EQ(scheduler.aimedAt(), QDateTime(QDate(2024, 10, 27), QTime(0, 30), Qt::UTC)) << "01:30 BST, its first pass";
    // The end of this run must be the second 01:10, since the first one comes before the firing at
    // 01:30 BST.
    EXPECT_EQ(runUntil(QDate(2024, 10, 27), QTime(1, 10)), QStringList{u"2024-10-27 01:30 lampOn a 1"_s});
    // 01:10 on the clock again, now GMT: an edit re-aims, and 01:30 stays done.
    clock.set(QDateTime(QDate(2024, 10, 27), QTime(1, 10), Qt::UTC));
    list.actionsEdited();
    EXPECT_EQ(runUntil(QDate(2024, 10, 28), QTime(12, 0)),
              (QStringList{u"2024-10-27 03:00 lampOn b 1"_s, u"2024-10-28 01:30 lampOn a 1"_s,
                           u"2024-10-28 03:00 lampOn b 1"_s}));
}

// Nothing was carried out on the first pass, so 01:30 GMT is still to come, 20 minutes ahead.
// Compare the test above, where the same minute was already done.
TEST_F(LondonTest, StartedInTheRepeatedHourTheMinuteComesOnItsSecondPass)
{
    clock.set(QDateTime(QDate(2024, 10, 27), QTime(1, 10), Qt::UTC)); // 01:10 GMT
    switchOn(u"01:30"_s);
    EXPECT_EQ(scheduler.aimedAt(), QDateTime(QDate(2024, 10, 27), QTime(1, 30), Qt::UTC));
}

// India is 5 hours 30 minutes ahead of UTC and keeps no summer time, so local and UTC minutes
// differ by more than whole hours.
class KolkataTest : public ScheduleFixture
{
protected:
    KolkataTest() : ScheduleFixture("Asia/Kolkata") {}
};

TEST_F(KolkataTest, MinutesAreLocalInAHalfHourZone)
{
    clock.setLocal(Wednesday, QTime(10, 0, 30));
    add({{u"action"_s, 1}, {u"ontime"_s, u"10:01"_s}, {u"lampid"_s, u"x"_s}});
    add({{u"action"_s, 0}, {u"ontime"_s, u"23:45"_s}, {u"offtime"_s, u"00:15"_s}, {u"lampid"_s, u"y"_s}});
    EXPECT_EQ(scheduler.aimedInterval(), 30 * 1000);
    // Minute 601 is 10:01 on the local clock; counted in UTC the same moment would be 04:31,
    // minute 271.
    EXPECT_EQ(scheduler.aimedSlot()->minute, 601);
    EXPECT_EQ(runUntil(Wednesday.addDays(1), QTime(10, 30)),
              (QStringList{u"2024-06-12 10:01 lampOn x 1"_s, u"2024-06-12 23:45 lampOn y 1"_s,
                           u"2024-06-13 00:15 lampOn y 0"_s, u"2024-06-13 10:01 lampOn x 1"_s}));
    EXPECT_EQ(clock.now().toTimeZone(QTimeZone("Asia/Kolkata")).time(), QTime(10, 30));
}

} // namespace
