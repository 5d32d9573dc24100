/*
 * Checks a single schedule in isolation: its initial and restored values, its wording, its effect
 * look-ups and its varied times, plus the clock-text parser these rest on. The fixture gives a
 * test a settings store in a temporary directory, and `action` builds a schedule on that store
 * whose random source returns one fixed number. Varied times are therefore predictable: draw 30
 * leaves a time alone, 0 moves it 30 minutes back and 50 moves it 20 forward. Effects have to be
 * stored before a description or look-up that names them.
 */
#include "foundation/UserDefaults.h"
#include "schedules/Action.h"
#include "schedules/ScheduleTime.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

class ActionTest : public ::testing::Test
{
protected:
    ActionTest() : defaults(dir.filePath(u"settings.plist"_s)) {}

    // A schedule whose draws come from `draw`.
    std::unique_ptr<Action> action(std::initializer_list<std::pair<QString, PlistValue>> values, quint32 draw = 30)
    {
        // The generator holds `draw` by value because it is called after this helper has returned.
        auto made = std::make_unique<Action>(defaults, [draw] { return draw; });
        // The values go on top of the initial ones, so a test names only what it cares about. A
        // null value would change nothing here, since setting null keeps what is there.
        for (const auto &[key, value] : values)
            made->setObjectForKey(value, key);
        return made;
    }

    void storeEffects(std::initializer_list<std::pair<QString, QString>> nameAndID)
    {
        // The list is written whole and in the given order, with duplicates kept; the look-up test
        // depends on both.
        PlistArray effects;
        for (const auto &[name, id] : nameAndID) {
            PlistDict effect;
            effect.insert(u"name"_s, name);
            effect.insert(u"effectID"_s, id);
            effects.append(effect);
        }
        defaults.setValue(u"effects"_s, effects);
    }

    // Declared before `defaults`: members are built in this order and destroyed in reverse, so the
    // directory exists when the settings path is taken from it and outlasts the store.
    QTemporaryDir dir;
    UserDefaults defaults;
};

TEST_F(ActionTest, ANewScheduleStartsWithTheInitialValues)
{
    const auto fresh = action({});
    const PlistDict record = fresh->getDictionary();
    EXPECT_EQ(record.string(u"ontime"_s), u"00:00"_s);
    EXPECT_EQ(record.string(u"offtime"_s), u"00:00"_s);
    EXPECT_EQ(record.real(u"brightness"_s), 225.0);
    EXPECT_EQ(record.real(u"saturation"_s), 30.0);
    EXPECT_EQ(record.real(u"colour"_s), 9948.0);
    EXPECT_EQ(record.string(u"action"_s), u"On & Off"_s);
    EXPECT_EQ(fresh->kind(), 0);
    EXPECT_TRUE(fresh->isEnabled());
    for (const QString &day : ActionKeys::Weekdays)
        EXPECT_TRUE(record.boolean(day)) << day.toStdString();
    // Optional keys are missing from a new record altogether rather than present with an empty
    // value.
    for (const QString &absent : {u"lampid"_s, u"preset"_s, u"warmth"_s, u"effectID"_s, u"randomisedontime"_s,
                                  u"linksunrisesunset"_s})
        EXPECT_FALSE(record.contains(absent)) << absent.toStdString();
    EXPECT_EQ(fresh->getDescription(), u"Switch on at 00:00 on Mo, Tu, We, Th, Fr, Sa, Su and off again at 00:00 "_s);
}

TEST_F(ActionTest, ARecordFromTheStoreKeepsExactlyItsKeys)
{
    PlistDict stored;
    stored.insert(u"ontime"_s, u"07:30"_s);
    // This constructor takes the record as it is and adds no initial values. That is why
    // `isEnabled` is false below, although a new schedule is enabled. A missing drawn time reads
    // as the stored one, and as null when that is missing too.
    const Action restored(stored, defaults);
    stored.insert(u"offtime"_s, u"08:00"_s); // the schedule holds a copy
    EXPECT_EQ(restored.getDictionary().keys(), QStringList{u"ontime"_s});
    EXPECT_FALSE(restored.isEnabled());
    EXPECT_EQ(restored.objectForKey(u"randomisedontime"_s).toString(), u"07:30"_s);
    EXPECT_TRUE(restored.objectForKey(u"randomisedofftime"_s).isNull());
}

TEST_F(ActionTest, SettingNothingKeepsTheValue)
{
    auto schedule = action({{u"name"_s, u"Morning"_s}});
    schedule->setObjectForKey(PlistValue(), u"name"_s);
    EXPECT_EQ(schedule->objectForKey(u"name"_s).toString(), u"Morning"_s);
}

TEST_F(ActionTest, DescriptionsByKind)
{
    storeEffects({{u"Rainbow"_s, u"E1"_s}});
    struct Row
    {
        int kind;
        std::initializer_list<std::pair<QString, PlistValue>> extra;
        QString expected;
    };
    // The percentages come from the initial values: brightness 225 of 255 is 88%. Warmth is worded
    // only once saturation is 0, so the row with warmth 3000 and the initial saturation of 30
    // still speaks of colour. An effect ID that is not in the list drops the name but keeps the
    // sentence, and the unknown kinds 9 and -1 give an empty text.
    const Row rows[] = {
        {0, {}, u"Switch lamp: Desk on at 07:00 on Mo, We, Fr and off again at 23:30 "_s},
        {1, {}, u"Switch lamp: Desk on at 07:00 on Mo, We, Fr"_s},
        {2, {}, u"Switch lamp: Desk off at 23:30 on Mo, We, Fr"_s},
        {3, {}, u"Change brightness and colour of lamp: Desk at 07:00 on Mo, We, Fr to brightness 88% and colour 15% "_s},
        {3, {{u"warmth"_s, 3000}}, u"Change brightness and colour of lamp: Desk at 07:00 on Mo, We, Fr to brightness 88% and colour 15% "_s},
        {3, {{u"saturation"_s, 0.0}, {u"warmth"_s, 3000}},
         u"Change brightness and colour of lamp: Desk at 07:00 on Mo, We, Fr to brightness 88% and warmth 46% "_s},
        {4, {}, u"Start listening at 07:00 on Mo, We, Fr and stop again at 23:30 "_s},
        {5, {}, u"False dawn using lamp: Desk starting 07:00 on Mo, We, Fr"_s},
        {6, {}, u"False dusk using lamp: Desk starting 23:30 on Mo, We, Fr"_s},
        {7, {}, u"Trigger lamp: Desk at 07:00 on Mo, We, Fr"_s},
        {8, {{u"effectID"_s, u"E1"_s}}, u"Trigger effect Rainbow on lamp: Desk at 07:00 on Mo, We, Fr"_s},
        {8, {{u"effectID"_s, u"gone"_s}}, u"Trigger effect on lamp: Desk at 07:00 on Mo, We, Fr"_s},
        {9, {}, QString()},
        {-1, {}, QString()},
    };
    for (const Row &row : rows) {
        // A vary draw must never show: descriptions give the stored times.
        auto schedule = action({{u"lamp"_s, u"lamp: Desk"_s}, {u"ontime"_s, u"07:00"_s}, {u"offtime"_s, u"23:30"_s},
                                {u"vary"_s, true}, {u"randomisedontime"_s, u"07:12"_s}, {u"action"_s, row.kind},
                                {u"tue"_s, false}, {u"thu"_s, false}, {u"sat"_s, false}, {u"sun"_s, false}});
        for (const auto &[key, value] : row.extra)
            schedule->setObjectForKey(value, key);
        EXPECT_EQ(schedule->getDescription(), row.expected) << "kind " << row.kind;
    }
    // No day ticked, and a name holding what looks like a placeholder: no doubled or
    // dangling blank where something is missing.
    auto none = action({{u"lamp"_s, u"%2 lamp"_s}, {u"action"_s, 1}});
    for (const QString &day : ActionKeys::Weekdays)
        none->setObjectForKey(false, day);
    // The name has to come through untouched. Filling the text with chained `arg` calls would take
    // the "%2" inside the name for the next placeholder and put another value there.
    EXPECT_EQ(none->getDescription(), u"Switch %2 lamp on at 00:00 on"_s);
    none->setObjectForKey(0, u"action"_s);
    none->setObjectForKey(u""_s, u"lamp"_s);
    EXPECT_EQ(none->getDescription(), u"Switch on at 00:00 on and off again at 00:00 "_s);
}

TEST_F(ActionTest, EffectLookUpsTakeTheFirstMatch)
{
    EXPECT_EQ(Action::effectIDFromName(defaults, u"Rainbow"_s), std::nullopt); // no list stored
    // Both directions are ambiguous on purpose: Rainbow has two IDs and E1 has two names. List
    // order decides, giving E1 and Rainbow.
    storeEffects({{u"Rainbow"_s, u"E1"_s}, {u"Rainbow"_s, u"E2"_s}, {u"Fire"_s, u"E1"_s}});
    const auto schedule = action({});
    EXPECT_EQ(schedule->effectIDFromName(u"Rainbow"_s), u"E1"_s);
    EXPECT_EQ(schedule->effectNameFromID(u"E1"_s), u"Rainbow"_s);
    EXPECT_EQ(schedule->effectNameFromID(u"E3"_s), std::nullopt);
    EXPECT_EQ(schedule->effectIDFromName(u"Sea"_s), std::nullopt);
}

TEST_F(ActionTest, VariedTimesStayOnTheDayWithinHalfAnHour)
{
    // Without "vary" the stored text, valid or not.
    EXPECT_EQ(action({{u"ontime"_s, u"7:5"_s}})->objectForKey(u"rontime"_s).toString(), u"7:5"_s);

    struct Row
    {
        QString stored;
        QString lowest;
        QString highest;
    };
    // The span runs from 30 minutes before to 29 after, cut off at the ends of the day. "7:5" is
    // minute 425, so it reaches from 395 (06:35) to 454 (07:34). 23:50 stops at 23:59 and 00:10 at
    // 00:00, which leaves 40 different minutes instead of 60.
    const Row rows[] = {
        {u"7:5"_s, u"06:35"_s, u"07:34"_s},
        {u"23:50"_s, u"23:20"_s, u"23:59"_s},
        {u"00:10"_s, u"00:00"_s, u"00:39"_s},
        {u"12:00"_s, u"11:30"_s, u"12:29"_s},
    };
    for (const Row &row : rows) {
        QSet<QString> seen;
        // The span has 60 offsets, so 120 draws go through them more than once. A new schedule is
        // made for each draw because its generator always returns the same number.
        for (quint32 draw = 0; draw < 120; ++draw)
            seen << action({{u"vary"_s, true}, {u"offtime"_s, row.stored}}, draw)->objectForKey(u"rofftime"_s).toString();
        QStringList sorted = seen.values();
        // Sorting as text gives time order only because varied times are padded to two digits,
        // even when the stored text is "7:5".
        sorted.sort();
        EXPECT_EQ(sorted.first(), row.lowest) << row.stored.toStdString();
        EXPECT_EQ(sorted.last(), row.highest) << row.stored.toStdString();
        EXPECT_EQ(sorted.size(), ScheduleTime::minuteOfDay(row.highest).value() - ScheduleTime::minuteOfDay(row.lowest).value() + 1)
            << "every minute of the span can be drawn";
    }
    // Draw 0 would move a usable time half an hour back, so getting the same text back shows that
    // no shift was tried on a time that cannot be read.
    for (const QString &unusable : {u"25:00"_s, u"0700"_s, u"07:60"_s, u""_s})
        EXPECT_EQ(action({{u"vary"_s, true}, {u"ontime"_s, unusable}}, 0)->objectForKey(u"rontime"_s).toString(), unusable);
}

TEST_F(ActionTest, RandomisingStoresOneDrawPerTime)
{
    auto schedule = action({{u"vary"_s, true}, {u"ontime"_s, u"07:00"_s}, {u"offtime"_s, u"22:00"_s}}, 50);
    schedule->randomiseTimes();
    EXPECT_EQ(schedule->getDictionary().string(u"randomisedontime"_s), u"07:20"_s);
    EXPECT_EQ(schedule->getDictionary().string(u"randomisedofftime"_s), u"22:20"_s);
    // Firing follows the drawn time, not the stored 07:00: 7 * 60 + 20 is minute 440.
    EXPECT_EQ(schedule->firingMinute(Action::Part::Start), 7 * 60 + 20);

    // With varying off the drawn time is still written, as a plain copy of the stored one, so draw
    // 50 has no effect.
    auto steady = action({{u"vary"_s, false}, {u"ontime"_s, u"07:00"_s}}, 50);
    steady->randomiseTimes();
    EXPECT_EQ(steady->getDictionary().string(u"randomisedontime"_s), u"07:00"_s);
}

TEST(ScheduleTimeTest, MinuteOfDay)
{
    // Hours and minutes are read around the colon, so "7:5" is 7 * 60 + 5 = 425, and a third part
    // is ignored. Letters count as 0, but a text without a colon, an hour outside the day or a
    // number too large for an int gives no value at all.
    const std::pair<QString, std::optional<int>> rows[] = {
        {u"07:05"_s, 425}, {u"7:5"_s, 425},  {u"23:59"_s, 1439}, {u"00:00"_s, 0},
        {u"ab:cd"_s, 0},   {u"7:05:30"_s, 425}, {u"0700"_s, std::nullopt}, {u""_s, std::nullopt},
        {u"24:00"_s, std::nullopt}, {u"-1:30"_s, std::nullopt}, {u"99999999999999999999:00"_s, std::nullopt},
        {u"0:99999999999999999999"_s, std::nullopt},
    };
    for (const auto &[text, minute] : rows)
        EXPECT_EQ(ScheduleTime::minuteOfDay(text), minute) << text.toStdString();
}

TEST_F(ActionTest, CrossingMidnightComparesTheStoredTimes)
{
    // An off time at or before the on time belongs to the next day, so equal times cross as well.
    // An off time that cannot be read does not count as crossing.
    EXPECT_TRUE(action({{u"ontime"_s, u"23:00"_s}, {u"offtime"_s, u"01:00"_s}})->crossesMidnight());
    EXPECT_TRUE(action({{u"ontime"_s, u"07:00"_s}, {u"offtime"_s, u"07:00"_s}})->crossesMidnight());
    EXPECT_FALSE(action({{u"ontime"_s, u"07:00"_s}, {u"offtime"_s, u"08:00"_s}})->crossesMidnight());
    EXPECT_FALSE(action({{u"ontime"_s, u"07:00"_s}, {u"offtime"_s, u"late"_s}})->crossesMidnight());
}

} // namespace
