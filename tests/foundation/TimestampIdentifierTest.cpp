/*
 * Checks that identifiers made from a moment, down to the second, stay distinct within a run. What
 * was handed out is remembered between calls, so the steps of the first test depend on their
 * order, and the second test uses another year to keep clear of them.
 */
#include "foundation/TimestampIdentifier.h"

#include <gtest/gtest.h>

#include <QSet>

#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

TEST(TimestampIdentifier, MovesOnASecondPastEveryIdentifierGivenOrTaken)
{
    const QDateTime noon(QDate(2031, 3, 4), QTime(12, 0, 59));
    EXPECT_EQ(TimestampIdentifier::next(noon), u"20310304120059"_s);
    // Given already in this run: the next second, across the minute.
    EXPECT_EQ(TimestampIdentifier::next(noon), u"20310304120100"_s);
    // Held by a stored record: passed over as well.
    const auto storedHolds = [](const QString &identifier) { return identifier == u"20310304120101"_s; };
    EXPECT_EQ(TimestampIdentifier::next(noon, storedHolds), u"20310304120102"_s);
    // 12:00:59 plus 3 seconds is 12:01:02, which the call before has just taken, so the answer is
    // 12:01:03.
    EXPECT_EQ(TimestampIdentifier::next(noon.addSecs(3)), u"20310304120103"_s);
}

TEST(TimestampIdentifier, CallersOnSeveralThreadsNeverShareOne)
{
    const QDateTime moment(QDate(2032, 1, 1), QTime(0, 0));
    constexpr int threads = 4;
    constexpr int each = 50;
    std::vector<QStringList> made(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&made, &moment, t] {
            for (int i = 0; i < each; ++i)
                made[static_cast<std::size_t>(t)].append(TimestampIdentifier::next(moment));
        });
    for (std::thread &worker : workers)
        worker.join();
    QSet<QString> distinct;
    for (const QStringList &list : made)
        for (const QString &identifier : list)
            distinct.insert(identifier);
    // One moment asked for 4 × 50 times must give 200 different seconds.
    EXPECT_EQ(distinct.size(), threads * each);
}

} // namespace
