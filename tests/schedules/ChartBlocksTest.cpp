#include "tests/schedules/ChartFixture.h"

#include "schedules/ChartBlocks.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int Monday = 64;
constexpr int Tuesday = 32;

class ChartBlocksTest : public ChartFixture
{
protected:
    // Red, fully bright, set with the switch-on.
    static std::initializer_list<std::pair<QString, PlistValue>> red()
    {
        static const std::initializer_list<std::pair<QString, PlistValue>> values{
            {u"colourbrightness"_s, true}, {u"colour"_s, 0}, {u"saturation"_s, 255}, {u"brightness"_s, 255}};
        return values;
    }
    std::shared_ptr<Action> onOff(const QString &name, const QString &on, const QString &off, const char *days,
                                  bool coloured = true)
    {
        auto action = schedule(name, {{u"action"_s, 0}, {u"ontime"_s, on}, {u"offtime"_s, off}});
        if (coloured) {
            for (const auto &[key, value] : red())
                action->setObjectForKey(value, key);
        }
        setDays(*action, days);
        return action;
    }
    // A schedule with one time: the on time for a switch-on, dawn, colour change or
    // effect, the off time (after an on time at midnight) for a switch-off or dusk.
    std::shared_ptr<Action> single(const QString &name, int kind, const QString &time, const char *days,
                                   std::initializer_list<std::pair<QString, PlistValue>> values = {})
    {
        const bool atEnd = kind == 2 || kind == 6;
        auto action = schedule(name, {{u"action"_s, kind},
                                      {u"ontime"_s, atEnd ? u"00:00"_s : time},
                                      {u"offtime"_s, atEnd ? time : u"23:59"_s}});
        for (const auto &[key, value] : values)
            action->setObjectForKey(value, key);
        setDays(*action, days);
        return action;
    }
};

TEST_F(ChartBlocksTest, AScheduleAcrossMidnightIsCarriedIntoTheShownDay)
{
    struct Row
    {
        const char *days;
        int shown;
        QStringList expected;
    };
    const Row rows[] = {
        {"1111111", Tuesday, {u"0-6 A>A h0 s255 b255"_s, u"22-24 A>A h0 s255 b255"_s}},
        // Mondays only: Tuesday shows the morning after, Monday the evening.
        {"1000000", Tuesday, {u"0-6 A>A h0 s255 b255"_s}},
        {"1000000", Monday, {u"22-24 A>A h0 s255 b255"_s}},
        // The day before Monday is Sunday.
        {"0000001", Monday, {u"0-6 A>A h0 s255 b255"_s}},
    };
    for (const Row &row : rows) {
        auto action = onOff(u"A"_s, u"22:00"_s, u"06:00"_s, row.days);
        showPeriod(row.shown);
        EXPECT_EQ(blocksOfRow(0), row.expected) << row.days << ' ' << row.shown;
        list.removeAction(action.get());
    }
}

TEST_F(ChartBlocksTest, TheWeekViewPlacesDaysSideBySide)
{
    onOff(u"A"_s, u"08:00"_s, u"09:00"_s, "0010000");
    showPeriod(Monday, true);
    EXPECT_EQ(dataSource.numberOfColumnsInGanttChart(nullptr), 168);
    EXPECT_EQ(blocksOfRow(0), QStringList{u"56-57 A>A h0 s255 b255"_s});
    // From Wednesday on, Wednesday is day 0.
    showPeriod(16, true);
    EXPECT_EQ(blocksOfRow(0), QStringList{u"8-9 A>A h0 s255 b255"_s});

    // A block still open at the end of the week ends there, and the same Sunday
    // evening is carried over into the Monday the week starts with, until a switch-on
    // with a colour of its own begins another block.
    single(u"B"_s, 1, u"20:00"_s, "0000001", red());
    showPeriod(Monday, true);
    EXPECT_EQ(blocksOfRow(0), (QStringList{u"0-56 B>B h0 s255 b255"_s, u"56-57 A>A h0 s255 b255"_s,
                                           u"164-168 B>B h0 s255 b255"_s}));
    showPeriod(Monday, false);
    EXPECT_EQ(dataSource.numberOfColumnsInGanttChart(nullptr), 24);
}

TEST_F(ChartBlocksTest, SwitchOnsColourChangesAndSwitchOffsOpenAndCloseBlocks)
{
    // Mondays only, so that nothing is carried over from Sunday.
    showPeriod(Monday);
    single(u"On"_s, 1, u"08:00"_s, "1000000");
    single(u"On2"_s, 1, u"10:00"_s, "1000000"); // no colour: the block goes on
    single(u"Blue"_s, 3, u"12:00"_s, "1000000", {{u"colour"_s, 43690}, {u"saturation"_s, 255}, {u"brightness"_s, 100}});
    single(u"Dawn"_s, 5, u"14:00"_s, "1000000", red()); // brings a colour: a new block
    single(u"Off"_s, 2, u"16:00"_s, "1000000");
    single(u"Dusk"_s, 6, u"17:00"_s, "1000000"); // nothing open
    single(u"Fx"_s, 8, u"18:00"_s, "1000000", {{u"effectID"_s, u"fx1"_s}});
    single(u"Fx2"_s, 8, u"19:00"_s, "1000000", {{u"effectID"_s, u"fx2"_s}}); // a block is open
    single(u"Dusk2"_s, 6, u"20:00"_s, "1000000");
    single(u"Red"_s, 3, u"21:00"_s, "1000000", red()); // nothing open

    // The first block, without colour of its own, takes the row's last colour.
    EXPECT_EQ(blocksOfRow(0), (QStringList{u"8-12 On>On h0 s255 b255"_s, u"12-14 Blue>Blue h43690 s255 b100"_s,
                                           u"14-16 Dawn>Off h0 s255 b255"_s, u"18-20 Fx>Dusk2 fxfx1"_s}));
}

TEST_F(ChartBlocksTest, TheDayBeforeIsWalkedBackToItsLastSwitchOff)
{
    showPeriod(Tuesday);
    single(u"On"_s, 1, u"20:00"_s, "1000000", red());
    single(u"Dusk"_s, 6, u"22:00"_s, "1000000"); // a false dusk does not end the walk
    EXPECT_EQ(blocksOfRow(0), QStringList{u"0-24 On>On h0 s255 b255"_s});

    // A switch-off after the switch-on ends it; one before does not.
    auto off = single(u"Off"_s, 2, u"23:00"_s, "1000000");
    EXPECT_TRUE(blocksOfRow(0).isEmpty());
    off->setObjectForKey(u"19:00"_s, u"offtime"_s);
    dataSource.clearRenderedEvents();
    EXPECT_EQ(blocksOfRow(0), QStringList{u"0-24 On>On h0 s255 b255"_s});

    // The latest colour before midnight is the one carried over, though the block
    // began with the earlier switch-on.
    single(u"Blue"_s, 1, u"21:00"_s, "1000000",
           {{u"colourbrightness"_s, true}, {u"colour"_s, 43690}, {u"saturation"_s, 255}, {u"brightness"_s, 80}});
    EXPECT_EQ(blocksOfRow(0), QStringList{u"0-24 On>On h43690 s255 b80"_s});
}

TEST_F(ChartBlocksTest, AnEffectRunsUntilTheSwitchOffAcrossMidnight)
{
    showPeriod(Monday);
    single(u"Fx"_s, 8, u"21:00"_s, "1111111", {{u"effectID"_s, u"fx1"_s}});
    auto off = single(u"Off"_s, 2, u"23:00"_s, "1111111");
    lamps.strips.insert(u"d073"_s, PlistDict());
    QStringList blocks = blocksOfRow(0);
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_TRUE(blocks[0].startsWith(u"21-23 Fx>Off"_s)) << blocks[0].toStdString();
    EXPECT_TRUE(blocks[0].endsWith(u" fxfx1"_s));

    off->setObjectForKey(u"07:00"_s, u"offtime"_s);
    dataSource.clearRenderedEvents();
    blocks = blocksOfRow(0);
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_TRUE(blocks[0].startsWith(u"0-7 Fx>Off"_s));
    EXPECT_TRUE(blocks[0].endsWith(u" fxfx1"_s));
    EXPECT_EQ(blocks[1], u"21-24 Fx>Fx fxfx1"_s);
}

TEST_F(ChartBlocksTest, AFirstBlockWithoutColourTakesTheLampStripsColour)
{
    showPeriod(Monday);
    single(u"On"_s, 1, u"08:00"_s, "1111111");
    single(u"Off"_s, 2, u"09:00"_s, "1111111");
    // Without a strip the block stays without colour.
    EXPECT_EQ(blocksOfRow(0), QStringList{u"8-9 On>Off"_s});
    PlistDict strip;
    strip.insert(u"colour"_s, 1000);
    strip.insert(u"brightness"_s, 200);
    strip.insert(u"saturation"_s, 55); // whiteness
    lamps.strips.insert(u"d073"_s, strip);
    EXPECT_EQ(blocksOfRow(0), QStringList{u"8-9 On>Off h1000 s200 b200"_s});
}

TEST_F(ChartBlocksTest, RowTitlesDropTheLampPrefix)
{
    schedule(u"A"_s, {{u"action"_s, 1}, {u"lamp"_s, u"lamp: Desk"_s}, {u"lampid"_s, u"d1"_s}});
    schedule(u"B"_s, {{u"action"_s, 1}, {u"lamp"_s, u"All lamps"_s}, {u"lampid"_s, u"0"_s}});
    schedule(u"C"_s, {{u"action"_s, 1}, {u"lamp"_s, u"lamp: "_s}, {u"lampid"_s, u"d3"_s}});
    ASSERT_EQ(dataSource.numberOfRowsInGanttChart(nullptr), 3);
    EXPECT_EQ(dataSource.qvGanttChartTitleForRow(nullptr, 0), u"All lamps"_s);
    EXPECT_EQ(dataSource.qvGanttChartTitleForRow(nullptr, 1), u"Desk"_s);
    EXPECT_EQ(dataSource.qvGanttChartTitleForRow(nullptr, 2), u"lamp: "_s);
    EXPECT_EQ(dataSource.qvGanttChartTitleForRow(nullptr, 3), QString());
    EXPECT_TRUE(dataSource.qvGanttChartDataForRow(nullptr, -1).isEmpty());
}

TEST_F(ChartBlocksTest, AStoredFirstDayThatNamesNoWeekdayIsMonday)
{
    const std::pair<PlistValue, int> rows[] = {{u"64"_s, 64}, {32, 32}, {1, 1}, {0, 64}, {3, 64},
                                               {-2, 64}, {128, 64}, {u"abc"_s, 64}, {PlistValue(), 64}};
    for (const auto &[stored, first] : rows)
        EXPECT_EQ(ChartBlocks::periodFromSettings(false, stored).firstDay, first) << stored.toString().toStdString();
}

} // namespace
