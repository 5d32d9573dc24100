/*
 * Checks the timer-driven player that hands an effect's colour slices to a delegate, one per
 * interval. Starting it builds the slices and reports slice 0 before returning; later slices
 * arrive through the event loop, so the tests wait with QTest to let them come. A recording
 * delegate notes the time and colour of each report, and the tests compare those with the runner's
 * own slices. The time limits are loose, since timers may fire somewhat early or late.
 */
#include "effects/EffectRunner.h"

#include "foundation/Log.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One report: milliseconds on the fixture's clock, and the colour received.
struct Step
{
    qint64 at;
    WarmthColour colour;
};

class RecordingDelegate final : public QObject, public EffectRunnerDelegate
{
public:
    explicit RecordingDelegate(const QElapsedTimer &clock) : m_clock(clock) {}

    void effectRunnerHasColourForUserInfo(const WarmthColour &colour, const QVariant &userInfo) override
    {
        // Recorded before the callback runs, so a callback that stops the runner still leaves its
        // own step in the list.
        steps.append({m_clock.elapsed(), colour});
        EXPECT_FALSE(userInfo.isValid());
        if (onStep)
            onStep();
    }

    QList<Step> steps;
    std::function<void()> onStep;

private:
    // Held by reference, so the clock has to outlive the delegate.
    const QElapsedTimer &m_clock;
};

// `count` nodes of distinct hues, evenly spread over the cycle.
EffectNodes nodes(int count)
{
    EffectNodes list;
    // Five nodes get positions and hues 0, 0.2, 0.4, 0.6 and 0.8. Without the casts the integer
    // division would give 0 for all of them. A count of 0 gives an empty list.
    for (int i = 0; i < count; ++i)
        list.append({static_cast<double>(i) / count, WarmthColour::fromHsb(static_cast<float>(i) / count, 1, 1)});
    return list;
}

RunningEffect effect(qint64 cycle, int nodeCount, float tw, bool loops = true)
{
    RunningEffect e;
    e.cycleLength = cycle;
    e.nodes = nodes(nodeCount);
    e.loops = loops;
    e.transitions = tw;
    e.transitionMode = u"RGB"_s;
    return e;
}

class EffectRunnerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        clock.start();
        runner.setDelegate(&delegate);
    }

    // The order matters: the delegate refers to the clock, and the runner, declared last, is
    // destroyed first while its delegate still exists.
    QElapsedTimer clock;
    RecordingDelegate delegate{clock};
    EffectRunner runner;
};

} // namespace

// The interval is the cycle length divided by the slice count, 30 s over 3 slices being 10 s. When
// the steps would be too short, the count gives way: 10 s at 0.1 s leaves 100 slices. The last
// case goes over both upper limits, cycle length and slice count, and is held to each.
TEST_F(EffectRunnerTest, SpreadsTheSlicesOverTheCycle)
{
    const struct
    {
        qint64 cycle;
        int nodes;
        float tw;
        qsizetype slices;
        float interval;
    } cases[] = {
        {60, 4, 0.5f, 104, 60.0f / 104.0f},
        {10, 4, 1.0f, 100, 0.1f}, // 204 steps would be shorter than 0.1 s
        {30, 3, 0.0f, 3, 10.0f},
        {RunningEffect::MaximumCycleLength * 10, 20000, 1.0f, EffectRunner::MaximumSliceCount,
         RunningEffect::MaximumCycleLength / float(EffectRunner::MaximumSliceCount)},
    };
    for (const auto &c : cases) {
        runner.go(effect(c.cycle, c.nodes, c.tw));
        EXPECT_EQ(runner.slices().size(), c.slices) << c.cycle;
        EXPECT_FLOAT_EQ(runner.interval(), c.interval) << c.cycle;
        EXPECT_TRUE(runner.isRunning());
        runner.stop();
    }
}

TEST_F(EffectRunnerTest, PlaysOnceReportingEachSliceThenStops)
{
    runner.go(effect(1, 5, 0.0f, false)); // 5 slices, 0.2 s apart
    // The event loop has not run yet, so this report came from inside go().
    ASSERT_EQ(delegate.steps.size(), 1);
    EXPECT_LT(delegate.steps[0].at, 50);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !runner.isRunning(); }, 3000));
    QTest::qWait(300); // past another step: none after the last
    ASSERT_EQ(delegate.steps.size(), 5);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(delegate.steps[k].colour, runner.slices()[k]) << k;
        if (k > 0) {
            EXPECT_GE(delegate.steps[k].at - delegate.steps[k - 1].at, 190) << k;
        }
    }
}

// With slices 0 to 4, the sixth report is slice 0 again and the seventh slice 1.
TEST_F(EffectRunnerTest, LoopsBackToSliceZero)
{
    runner.go(effect(1, 5, 0.0f, true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.steps.size() >= 7; }, 3000));
    runner.stop();
    EXPECT_EQ(delegate.steps[5].colour, runner.slices()[0]);
    EXPECT_EQ(delegate.steps[6].colour, runner.slices()[1]);
}

TEST_F(EffectRunnerTest, GoWhileRunningRestartsAtOnceAndKeepsTheDueStep)
{
    runner.go(effect(1, 2, 0.0f)); // 0.5 s steps
    QTest::qWait(100); // part-way through the first step
    RunningEffect next = effect(1, 5, 0.0f); // 0.2 s steps
    // Both effects would otherwise start with the same red of hue 0, and the new slice 0 could not
    // be told from the old one.
    next.nodes[0].colour = WarmthColour::fromRgb(0, 1, 0);
    runner.go(next);
    ASSERT_EQ(delegate.steps.size(), 2);
    EXPECT_EQ(delegate.steps[1].colour.greenComponent(), 1.0f); // the new slice 0 at once
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.steps.size() >= 4; }, 3000));
    runner.stop();
    // The step already due at 0.5 s carries on with the new slices, the next comes 0.2 s later.
    EXPECT_GE(delegate.steps[2].at, 450);
    EXPECT_EQ(delegate.steps[2].colour, runner.slices()[1]);
    EXPECT_NEAR(static_cast<double>(delegate.steps[3].at - delegate.steps[2].at), 200.0, 60.0);
}

TEST_F(EffectRunnerTest, StopCancelsThePendingStepEvenAcrossANewChain)
{
    runner.go(effect(1, 5, 0.0f));
    runner.stop();
    QTest::qWait(300); // past the cancelled step's time: it never comes
    EXPECT_EQ(delegate.steps.size(), 1);

    // Stop, then go again before the old step fell due: one chain, one report per step.
    QTest::qWait(100); // the old step's time draws near
    runner.go(effect(1, 5, 0.0f));
    QTest::qWait(100); // part-way through the new chain's first step
    runner.stop();
    runner.go(effect(1, 5, 0.0f));
    // Taken after go(), so its immediate report is not counted. One chain then gives about 5
    // reports in the second; a surviving old chain would roughly double that.
    const qsizetype before = delegate.steps.size();
    QTest::qWait(1000); // a second of steps, counted
    runner.stop();
    const qsizetype during = delegate.steps.size() - before;
    EXPECT_GE(during, 4);
    EXPECT_LE(during, 6);
    // The stopped chain's step was due about 100 ms after the restart, so two interleaved chains
    // would show gaps well below 150 ms.
    for (qsizetype i = before + 1; i < delegate.steps.size(); ++i)
        EXPECT_GE(delegate.steps[i].at - delegate.steps[i - 1].at, 150) << i;
}

TEST_F(EffectRunnerTest, ADelegateStoppingFromItsReportEndsTheChain)
{
    // The first report comes from within go(), so stop() runs while go() is still at work, and
    // go() must not schedule a step afterwards.
    delegate.onStep = [&] { runner.stop(); };
    runner.go(effect(1, 5, 0.0f));
    QTest::qWait(400); // past the next step's time: it never comes
    EXPECT_EQ(delegate.steps.size(), 1);
    EXPECT_FALSE(runner.isRunning());
}

TEST_F(EffectRunnerTest, NeverCallsADelegateThatHasGone)
{
    auto doomed = std::make_unique<RecordingDelegate>(clock);
    runner.setDelegate(doomed.get());
    runner.go(effect(1, 5, 0.0f));
    EXPECT_EQ(doomed->steps.size(), 1);
    // Destroyed while a step is pending. The runner drops its pointer but keeps running without a
    // delegate.
    doomed.reset();
    EXPECT_EQ(runner.delegate(), nullptr);
    QTest::qWait(500); // past two steps' time: the gone delegate is never called
    EXPECT_TRUE(runner.isRunning());
    runner.stop();
}

TEST_F(EffectRunnerTest, RefusesWhatCannotRun)
{
    const struct
    {
        const char *what;
        RunningEffect effect;
        const char *log;
    } cases[] = {
        {"no cycle length", effect(0, 3, 0.5f), "go: called with no cycle length"},
        {"negative cycle length", effect(-5, 3, 0.5f), "go: called with no cycle length"},
        {"no nodes", effect(10, 0, 0.5f), "slices is zero count - nodes is ()"},
    };
    // This setting is not part of the fixture, so it is put back at the end for the tests that
    // follow.
    Log::setVerbosity(1);
    for (const auto &c : cases) {
        testing::internal::CaptureStderr();
        runner.go(c.effect);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.log), std::string::npos) << c.what << ": " << log;
        EXPECT_FALSE(runner.isRunning()) << c.what;
        // The delegate is shared by all the cases, so not one of them may have reported a colour.
        EXPECT_TRUE(delegate.steps.isEmpty()) << c.what;
    }
    Log::setVerbosity(0);
}
