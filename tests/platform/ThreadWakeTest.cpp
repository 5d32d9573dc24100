// Waking the main thread from other threads through the pipe its event loop watches.
#include "platform/ThreadWake.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <thread>
#include <vector>

namespace {

TEST(ThreadWake, WakesFromOtherThreadsAreAnsweredTogetherOnTheMakingThread)
{
    std::vector<bool> answers; // for each call: whether it ran on the main thread
    ThreadWake wake([&answers](const QByteArray &) { answers.push_back(QThread::currentThread() == qApp->thread()); });

    std::vector<std::thread> wakers;
    for (int n = 0; n < 4; ++n)
        wakers.emplace_back([&wake] {
            for (int i = 0; i < 100; ++i)
                wake.wake();
        });
    for (std::thread &waker : wakers)
        waker.join();
    EXPECT_TRUE(answers.empty()) << "answered on a later turn of the event loop";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.empty(); }, 2000));
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, std::vector<bool>{true}) << "one call answers every wake asked for before it";

    // A wake asked for after the call is answered by another.
    wake.wake();
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers.size() == 2; }, 2000));
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
}

} // namespace
