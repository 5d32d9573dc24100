/*
 * Checks a fetcher that hands the text of an HTTP reply to a callback, using a server on loopback.
 * `fetched` turns the callback into a return value: it starts a request and runs the event loop
 * until the answer is in, giving nothing if the request was not accepted or no answer came. The
 * tests cover which replies yield text, a second request during the first, a silent server and
 * hosts the loopback fence refuses.
 */
#include "platform/LoopbackFence.h"
#include "platform/WebTextFetcher.h"
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype Limit = 64;

// Fetches `url` and waits for the answer.
std::optional<WebTextFetcher::Result> fetched(WebTextFetcher &fetcher, const QUrl &url)
{
    std::optional<WebTextFetcher::Result> result;
    if (!fetcher.get(url, [&result](const WebTextFetcher::Result &answer) { result = answer; }))
        return std::nullopt;
    if (!QTest::qWaitFor([&result] { return result.has_value(); }, 10000))
        ADD_FAILURE() << "no answer within 10 s";
    return result;
}

TEST(WebTextFetcherTest, GivesTheBodyOfA2xxReplyUpToTheLimit)
{
    struct Row
    {
        int status;
        QByteArray body;
        std::optional<QString> text;
    };
    // An empty body still counts as text, so the 204 row expects an empty string, while nullopt
    // means that there is no text and an error is given instead.
    const Row rows[] = {
        {200, "{\"a\":\"\xc3\xa9t\xc3\xa9\"}", u"{\"a\":\"été\"}"_s},
        {204, "", QString()},
        {200, QByteArray(Limit, 'x'), QString(Limit, u'x')},
        {200, QByteArray(Limit + 1, 'x'), std::nullopt},
        {200, QByteArray(1 << 20, '{'), std::nullopt},
        {301, "moved", std::nullopt},
        {404, "{}", std::nullopt},
        {500, "{}", std::nullopt},
    };
    LoopbackHttpServer server;
    WebTextFetcher fetcher(Limit);
    for (const Row &row : rows) {
        server.answer(row.status, row.body);
        const auto result = fetched(fetcher, QUrl(server.base() + u"/x"_s));
        ASSERT_TRUE(result) << row.status;
        EXPECT_EQ(result->body, row.text) << row.status << " " << row.body.size();
        EXPECT_EQ(result->error.isEmpty(), row.text.has_value()) << result->error.toStdString();
    }
    // One request for each row: the 301 is not followed, and failed replies are not asked for
    // again.
    EXPECT_EQ(server.requests().size(), std::size(rows));
}

TEST(WebTextFetcherTest, OneRequestAtATimeAndATimeOutForSilentServers)
{
    LoopbackHttpServer server;
    server.stayQuiet();
    WebTextFetcher fetcher(Limit);
    fetcher.setTimeout(std::chrono::milliseconds(200));
    std::optional<WebTextFetcher::Result> first;
    ASSERT_TRUE(fetcher.get(QUrl(server.base()), [&first](const auto &result) { first = result; }));
    // Refused at once, because the first request is still waiting on the silent server; the
    // callback of a refused request must never run.
    EXPECT_FALSE(fetcher.get(QUrl(server.base()), [](const auto &) { ADD_FAILURE() << "a second request ran"; }));
    EXPECT_TRUE(QTest::qWaitFor([&first] { return first.has_value(); }, 10000));
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->body);
    // The time-out frees the fetcher as well as reporting the failure.
    EXPECT_FALSE(fetcher.isBusy());
}

TEST(WebTextFetcherTest, TheFenceRefusesHostsOffLoopbackBeforeAnyLookUp)
{
    if (!LoopbackFence::isActive())
        GTEST_SKIP() << "the loopback fence is off";
    WebTextFetcher fetcher(Limit);
    for (const QString &url : {u"https://sun.example.org/json"_s, u"http://192.168.1.10/json"_s}) {
        const auto result = fetched(fetcher, QUrl(url));
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->body);
    }
    EXPECT_EQ(LoopbackFence::refusedCount(), 2u);
    LoopbackFence::resetRefusedCount();
}

} // namespace
