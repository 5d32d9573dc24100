/*
 * Checks that work handed to Dispatch from any thread runs on the main thread in the right order,
 * and that cancelled work does not start. The test bodies run on the main thread themselves, so
 * queued work gets its turn only while they wait in QTest::qWaitFor or qWait. The closures refer
 * to locals of the test, which therefore has to see its work finished or cancelled before it
 * returns.
 */
#include "foundation/Dispatch.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {
// Collects entries from any thread, noting whether each ran on the main thread.
struct Journal
{
    // Guards both fields below. The tests read them without it, but only after the expected number
    // of entries has arrived and the worker threads are joined.
    std::mutex mutex;
    std::vector<int> entries;
    bool allOnMain = true;

    void add(int entry)
    {
        const std::lock_guard lock(mutex);
        entries.push_back(entry);
        // Once false it stays false, so one entry on a wrong thread is enough to fail the test.
        allOnMain = allOnMain && Dispatch::isMainThread();
    }
    size_t size()
    {
        const std::lock_guard lock(mutex);
        return entries.size();
    }
};
} // namespace

TEST(Dispatch, QueuedWorkRunsLaterOnTheMainThreadInOrder)
{
    Journal journal;
    Dispatch::onMainThread([&] { journal.add(0); });
    Dispatch::onMainThread([&] { journal.add(1); });
    EXPECT_EQ(journal.size(), 0u) << "work queued from the main thread must not run inline";

    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            EXPECT_FALSE(Dispatch::isMainThread());
            // The number carries both thread and position: thread 2 at i = 7 queues 3007, decoded
            // below as 3007 / 1000 - 1 = 2 and 3007 % 1000 = 7. This holds while kPerThread is at
            // most 1000.
            for (int i = 0; i < kPerThread; ++i)
                Dispatch::onMainThread([&journal, entry = 1000 * (t + 1) + i] { journal.add(entry); });
        });
    for (auto &worker : workers)
        worker.join();

    ASSERT_TRUE(QTest::qWaitFor([&] { return journal.size() == 2 + kThreads * kPerThread; }, 5000));
    EXPECT_TRUE(journal.allOnMain);
    // Both were queued before any worker existed, so they must lead the other 800 entries.
    EXPECT_EQ(journal.entries[0], 0);
    EXPECT_EQ(journal.entries[1], 1);
    // Each thread's work keeps the order in which that thread queued it.
    std::vector<int> last(kThreads, -1);
    for (size_t i = 2; i < journal.entries.size(); ++i) {
        const int thread = journal.entries[i] / 1000 - 1;
        const int index = journal.entries[i] % 1000;
        // `last` starts at -1, so each thread must begin with 0 and go up by one; a lost, repeated
        // or swapped entry breaks the chain. How the threads interleave is left open.
        EXPECT_EQ(index, last[static_cast<size_t>(thread)] + 1) << "thread " << thread;
        last[static_cast<size_t>(thread)] = index;
    }
}

// The works are queued in the reverse of their due order, 200, 80 and then 0 ms, so running them
// in queue order would give 2, 1, 0.
TEST(Dispatch, DelayedWorkWaitsItsDelayAndRunsInDueOrder)
{
    Journal journal;
    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> lateRanAt{0};
    std::atomic<qint64> earlyRanAt{0};
    std::thread worker([&] {
        Dispatch::onMainThreadAfter(200ms, [&] {
            lateRanAt = clock.elapsed();
            journal.add(2);
        });
    });
    // Joining here makes sure the longest delay is queued first, and from another thread.
    worker.join();
    Dispatch::onMainThreadAfter(80ms, [&] {
        earlyRanAt = clock.elapsed();
        journal.add(1);
    });
    Dispatch::onMainThreadAfter(0ms, [&] { journal.add(0); });

    ASSERT_TRUE(QTest::qWaitFor([&] { return journal.size() == 3; }, 5000));
    EXPECT_EQ(journal.entries, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(journal.allOnMain);
    EXPECT_GE(earlyRanAt.load(), 80);
    EXPECT_GE(lateRanAt.load(), 200);
    EXPECT_LT(lateRanAt.load(), 2000);
}

TEST(Dispatch, CancelledWorkNeverRuns)
{
    std::atomic<int> runs{0};
    Dispatch::Pending fromMain = Dispatch::onMainThreadAfterCancellable(30ms, [&] { ++runs; });
    Dispatch::Pending fromWorker;
    std::thread worker([&] { fromWorker = Dispatch::onMainThreadAfterCancellable(30ms, [&] { ++runs; }); });
    worker.join();
    // Adds 100 where the cancelled works add 1, so the final total tells them apart: exactly 100
    // means this one ran once and neither of the others did.
    Dispatch::Pending kept = Dispatch::onMainThreadAfterCancellable(30ms, [&] { runs += 100; });

    EXPECT_TRUE(fromMain.isPending());
    Dispatch::Pending copy = fromMain;
    copy.cancel(); // a copy cancels the same work
    // Cancelled from a different thread than the one that queued it; the join completes the cancel
    // before isPending() is asked.
    std::thread([&] { fromWorker.cancel(); }).join();
    EXPECT_FALSE(fromMain.isPending());
    EXPECT_FALSE(fromWorker.isPending());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !kept.isPending(); }, 5000));
    QTest::qWait(60); // past the cancelled works' time: they never run
    EXPECT_EQ(runs.load(), 100);
    kept.cancel(); // after it ran: nothing to do
    // A Pending that never stood for any work accepts cancel() and reports nothing pending.
    Dispatch::Pending().cancel();
    EXPECT_FALSE(Dispatch::Pending().isPending());
}

TEST(Dispatch, WorkDoesNotStartAfterCancelReturns)
{
    // A worker cancels while the main thread is firing the same timers. Whatever the
    // interleaving, work that had not started when cancel() returned must never start.
    constexpr int kCount = 300;
    std::vector<std::atomic<bool>> started(kCount);
    // Written by the canceller alone and read after its join, so the packed bits of vector<bool>
    // need no lock.
    std::vector<bool> startedWhenCancelled(kCount);
    std::vector<Dispatch::Pending> pending;
    // Delays cycle through 0 to 4 ms, so many timers fall due close together.
    for (int i = 0; i < kCount; ++i)
        pending.push_back(Dispatch::onMainThreadAfterCancellable(std::chrono::milliseconds(i % 5),
                                                                 [&started, i] { started[static_cast<size_t>(i)] = true; }));
    std::atomic<bool> done{false};
    std::thread canceller([&] {
        for (int i = 0; i < kCount; ++i) {
            const auto index = static_cast<size_t>(i);
            // Thirty pauses of at least 1 ms spread the cancels out, so that they can meet works
            // in different states: waiting, firing or already run.
            if (i % 10 == 0)
                std::this_thread::sleep_for(1ms);
            // The order matters: with the flag read before cancel(), a work starting between the
            // two steps would look like one that started too late.
            pending[index].cancel();
            startedWhenCancelled[index] = started[index].load();
        }
        done = true;
    });
    // Waiting in the event loop, rather than joining straight away, lets the timers fire while the
    // canceller is at work.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    canceller.join();
    QTest::qWait(30); // past the works' time: none starts after its cancel
    for (size_t i = 0; i < kCount; ++i)
        EXPECT_EQ(started[i].load(), startedWhenCancelled[i]) << "work " << i << " started after its cancel";
}
