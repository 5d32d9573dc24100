// Running a command and reading its output: what it prints, its exit status, an output
// larger than anyone needs, and a command that has to be stopped.
#include "platform/CommandOutput.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

using namespace Qt::StringLiterals;

namespace {

const std::atomic<bool> noStop{false};

TEST(CommandOutput, ReadsTheOutputAndTheExitStatus)
{
    const auto echo = CommandOutput::run(u"/bin/echo"_s, {u"lifx (127.0.0.9)"_s}, std::chrono::seconds(10), noStop);
    EXPECT_TRUE(echo.started && echo.exitedNormally);
    EXPECT_EQ(echo.exitCode, 0);
    EXPECT_EQ(echo.output, QByteArray("lifx (127.0.0.9)\n"));

    const auto failing = CommandOutput::run(u"/bin/false"_s, {}, std::chrono::seconds(10), noStop);
    EXPECT_TRUE(failing.exitedNormally);
    EXPECT_EQ(failing.exitCode, 1);

    const auto missing = CommandOutput::run(u"/nonexistent/arp"_s, {}, std::chrono::seconds(10), noStop);
    EXPECT_FALSE(missing.started);
    EXPECT_EQ(missing.exitCode, -1);
}

// A command that prints without end is read up to the limit and killed at its time-out;
// one asked to stop is killed at once.
TEST(CommandOutput, EndlessOutputIsCutAndSlowCommandsAreKilled)
{
    const auto endless = CommandOutput::run(u"/usr/bin/yes"_s, {}, std::chrono::milliseconds(1500), noStop);
    EXPECT_TRUE(endless.started);
    EXPECT_FALSE(endless.exitedNormally);
    EXPECT_EQ(endless.output.size(), CommandOutput::outputLimit);

    const std::atomic<bool> stop{true};
    QElapsedTimer elapsed;
    elapsed.start();
    const auto stopped = CommandOutput::run(u"/bin/sleep"_s, {u"30"_s}, std::chrono::seconds(30), stop);
    EXPECT_TRUE(stopped.started);
    EXPECT_FALSE(stopped.exitedNormally);
    EXPECT_LT(elapsed.elapsed(), 10000);
}

} // namespace
