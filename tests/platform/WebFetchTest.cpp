/*
 * Runs web fetches against an HTTP server on loopback and checks how each one ends: body kept or
 * written to a sink, error text, redirects, time limits, aborts and the loopback fence. A test
 * first sets the server's replies; `fetched` then turns a path into an address, and `fetchedUrl`
 * starts the fetch, waits for `finished` and returns the ended fetch for inspection. The server's
 * log of requests grows through a test, so the counts checked include earlier fetches of the same
 * test.
 */
#include "platform/LoopbackFence.h"
#include "platform/WebFetch.h"
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 Limit = 64;

// Ignores the second argument, the address a redirect came from, so a redirect's target is judged
// just like a first address.
bool anySecureOrLoopback(const QUrl &url, const QUrl &)
{
    return WebFetch::isSecureOrLoopback(url);
}

// Records Qt's warnings while it lives.
class QtWarnings final
{
public:
    QtWarnings() { s_previous = qInstallMessageHandler(&record); }
    ~QtWarnings() { qInstallMessageHandler(s_previous); }
    QtWarnings(const QtWarnings &) = delete;
    QtWarnings &operator=(const QtWarnings &) = delete;

    QStringList lines() const { return s_lines; }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        // Only warnings are recorded, but messages of every type are passed on, so the test's
        // normal output is kept.
        if (type == QtWarningMsg)
            s_lines.append(text);
        if (s_previous)
            s_previous(type, context, text);
    }

    // Qt takes a plain function as its message handler, which cannot carry an object, so the state
    // is static. Only one QtWarnings may live at a time, and the recorded lines are not cleared
    // between two of them.
    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_lines;
};

class WebFetchTest : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a server
    // that is not listening.
    void SetUp() override { ASSERT_TRUE(server.isListening()); }

    // Runs a fetch of `path` on the server to its end.
    std::unique_ptr<WebFetch> fetched(const QString &path, WebFetch::UrlPolicy policy = anySecureOrLoopback,
                                      QIODevice *sink = nullptr)
    {
        return fetchedUrl(QUrl(server.url(path)), std::move(policy), sink);
    }
    std::unique_ptr<WebFetch> fetchedUrl(const QUrl &url, WebFetch::UrlPolicy policy = anySecureOrLoopback,
                                         QIODevice *sink = nullptr)
    {
        auto fetch = std::make_unique<WebFetch>(network, url, Limit, std::move(policy), sink);
        // Connected before start(), so that even a signal sent too early, from within start(), is
        // counted.
        QSignalSpy done(fetch.get(), &WebFetch::finished);
        fetch->start();
        EXPECT_TRUE(done.isEmpty()); // never from within start()
        // ASSERT cannot be used in a function that returns a value. After a failure the fetch is
        // still returned, and callers may inspect it.
        EXPECT_TRUE(done.wait(10000)) << "no answer within 10 s";
        QTest::qWait(20); // no second finished follows
        EXPECT_EQ(done.size(), 1);
        return fetch;
    }

    LoopbackHttpServer server;
    QNetworkAccessManager network;
};

TEST_F(WebFetchTest, OnlyA2xxBodyWithinTheBoundIsKept)
{
    const QtWarnings warnings; // a failed fetch ends once, without Qt's complaint about a second end
    struct Row
    {
        const char *what;
        LoopbackHttpServer::Reply reply;
        const char16_t *error; // null: succeeds with the reply's body
    };
    // A reply that announces its length is refused on that number, 65 against 64 in the row one
    // byte over. For the unannounced rows the fetch has to count what arrives, so the message
    // names only the limit. The status comes before the size: the huge 404 page reports its
    // status, not its length.
    const Row rows[] = {
        {"UTF-8 text", {200, "{\"a\":\"\xc3\xa9t\xc3\xa9\"}"}, nullptr},
        {"no content", {204, ""}, nullptr},
        {"just fits", {200, QByteArray(Limit, 'x')}, nullptr},
        {"one byte over", {200, QByteArray(Limit + 1, 'x')}, u"the reply announces 65 bytes, more than the 64 allowed"},
        {"huge", {200, QByteArray(1 << 20, '{')}, u"the reply announces 1048576 bytes, more than the 64 allowed"},
        {"over, unannounced", {200, QByteArray(1 << 20, '{'), false, {}, true}, u"the reply is larger than the 64 bytes allowed"},
        {"fits, unannounced", {200, QByteArray(Limit, 'x'), false, {}, true}, nullptr},
        {"redirect without a place", {301, "moved"}, u"HTTP status 301"},
        {"not found", {404, "{}"}, u"HTTP status 404"},
        {"huge error page", {404, QByteArray(1 << 20, '<')}, u"HTTP status 404"},
        {"teapot", {418, "short and stout"}, u"HTTP status 418"},
        {"server error", {500, "{}"}, u"HTTP status 500"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        server.serve(u"/x"_s, row.reply);
        const qsizetype asked = server.requests().size();
        const auto fetch = fetched(u"/x"_s);
        EXPECT_GE(server.requests().size() - asked, 1); // asked anew: nothing comes from a cache
        EXPECT_EQ(fetch->succeeded(), row.error == nullptr);
        EXPECT_EQ(fetch->error(), row.error ? QString::fromUtf16(row.error) : QString());
        // A failed fetch gives an empty body, never the part that had arrived.
        EXPECT_EQ(fetch->body(), fetch->succeeded() ? row.reply.body : QByteArray());
    }

    // The reply breaks off before its end. Only the presence of an error is checked, not its
    // wording, and the bytes already received must not show up as a body.
    server.serve(u"/x"_s, {200, "half of it", true});
    const auto dropped = fetched(u"/x"_s);
    EXPECT_FALSE(dropped->succeeded());
    EXPECT_FALSE(dropped->error().isEmpty());
    EXPECT_TRUE(dropped->body().isEmpty());
    EXPECT_EQ(warnings.lines(), QStringList());
}

TEST_F(WebFetchTest, ASinkReceivesTheBodyAndAFailedWriteEndsTheFetch)
{
    const QByteArray bytes(Limit, 'z');
    server.serve(u"/file"_s, {200, bytes});
    QBuffer sink;
    ASSERT_TRUE(sink.open(QIODevice::WriteOnly));
    const auto streamed = fetched(u"/file"_s, anySecureOrLoopback, &sink);
    EXPECT_TRUE(streamed->succeeded()) << streamed->error().toStdString();
    EXPECT_EQ(sink.data(), bytes);
    // With a sink the bytes go there alone; body() stays empty even on success.
    EXPECT_TRUE(streamed->body().isEmpty());

    // Open for reading only, so every write to it fails although the server's reply is in order.
    QBuffer readOnly;
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    const auto unwritten = fetched(u"/file"_s, anySecureOrLoopback, &readOnly);
    EXPECT_FALSE(unwritten->succeeded());
    EXPECT_TRUE(unwritten->error().startsWith(u"the data could not be written"_s)) << unwritten->error().toStdString();
}

TEST_F(WebFetchTest, TheAddressAndEveryRedirectPassThePolicy)
{
    server.serve(u"/go"_s, {302, "see there", false, "Location: /there\r\n"});
    server.serve(u"/there"_s, {200, "arrived"});
    QList<QPair<QString, QString>> asked;
    // The second argument is empty for the address first asked for and holds the redirecting
    // address afterwards, as the recorded pairs below show.
    const auto recorded = [&asked](const QUrl &url, const QUrl &from) {
        asked.append({url.path(), from.path()});
        return true;
    };
    const auto followed = fetched(u"/go"_s, recorded);
    EXPECT_TRUE(followed->succeeded()) << followed->error().toStdString();
    EXPECT_EQ(followed->body(), "arrived");
    EXPECT_EQ(asked, (QList<QPair<QString, QString>>{{u"/go"_s, QString()}, {u"/there"_s, u"/go"_s}}));

    // Allows the first address and refuses every redirect, whatever its target.
    const auto noRedirects = [](const QUrl &, const QUrl &from) { return from.isEmpty(); };
    const auto stopped = fetched(u"/go"_s, noRedirects);
    EXPECT_EQ(stopped->error(), u"redirected to %1, which is not allowed"_s.arg(server.url(u"/there"_s)));
    EXPECT_TRUE(stopped->body().isEmpty());

    // A loop, and a chain longer than the bound, end with what they are.
    server.serve(u"/loop"_s, {302, "again", false, "Location: /loop\r\n"});
    EXPECT_EQ(fetched(u"/loop"_s)->error(), u"redirected in a loop, back to %1"_s.arg(server.url(u"/loop"_s)));
    // One redirect more than the bound. If maxRedirects were 5, /hop0 to /hop5 would redirect and
    // /hop6 answer: starting at /hop0 takes 6 redirects and fails, starting at /hop1 takes 5 and
    // arrives.
    for (int hop = 0; hop <= WebFetch::maxRedirects; ++hop)
        server.serve(u"/hop%1"_s.arg(hop), {302, "on", false, "Location: /hop" + QByteArray::number(hop + 1) + "\r\n"});
    server.serve(u"/hop%1"_s.arg(WebFetch::maxRedirects + 1), {200, "arrived"});
    EXPECT_EQ(fetched(u"/hop0"_s)->error(), u"more than %1 redirects"_s.arg(WebFetch::maxRedirects));
    EXPECT_EQ(fetched(u"/hop1"_s)->body(), "arrived"); // as many as the bound allows

    const qsizetype before = server.requests().size();
    const auto refused = fetched(u"/there"_s, [](const QUrl &, const QUrl &) { return false; });
    EXPECT_EQ(refused->error(), u"the address %1 is not allowed"_s.arg(server.url(u"/there"_s)));
    EXPECT_EQ(server.requests().size(), before); // nothing was asked for
    // The single request is from the first fetch, which followed the redirect. Neither the stopped
    // redirect nor the refused address reached the server.
    EXPECT_EQ(server.requests().count(u"/there"_s), 1);
}

TEST(WebFetchRulesTest, SecureOrLoopbackAddresses)
{
    struct Row
    {
        const char16_t *url;
        bool allowed;
    };
    // Plain http passes only with a literal loopback address: "localhost" is a name, and
    // 127.example.org merely begins like an address. https is accepted in either letter case but
    // needs a host, and other schemes fail even on loopback.
    const Row rows[] = {
        {u"https://sun.example.org/json", true}, {u"HTTPS://sun.example.org/json", true},
        {u"http://127.0.0.1:8080/x", true},      {u"http://[::1]/x", true},
        {u"http://10.0.0.1/x", false},           {u"http://localhost/x", false},
        {u"http://127.example.org/x", false},    {u"https:///x", false},
        {u"file:///etc/passwd", false},          {u"ftp://127.0.0.1/x", false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(WebFetch::isSecureOrLoopback(QUrl(QString::fromUtf16(row.url))), row.allowed)
            << QString::fromUtf16(row.url).toStdString();
}

TEST_F(WebFetchTest, ASilentServerTimesOutAndAnAbortedFetchIsNeverReported)
{
    server.stayQuiet();
    struct Row
    {
        const char *what;
        std::chrono::milliseconds withoutData, deadline;
    };
    // Each row gives 200 ms to a different limit, far less than the 10 s the test waits.
    const Row rows[] = {
        {"no data", std::chrono::milliseconds(200), std::chrono::milliseconds(0)},
        {"whole exchange", WebFetch::DefaultTimeout, std::chrono::milliseconds(200)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        WebFetch fetch(network, QUrl(server.url(u"/quiet"_s)), Limit, anySecureOrLoopback);
        fetch.setTimeout(row.withoutData);
        fetch.setDeadline(row.deadline);
        QSignalSpy done(&fetch, &WebFetch::finished);
        fetch.start();
        ASSERT_TRUE(done.wait(10000));
        EXPECT_FALSE(fetch.succeeded());
        EXPECT_FALSE(fetch.error().isEmpty());
    }

    WebFetch aborted(network, QUrl(server.url(u"/quiet"_s)), Limit, anySecureOrLoopback);
    aborted.setDeadline(std::chrono::milliseconds(50));
    QSignalSpy done(&aborted, &WebFetch::finished);
    aborted.start();
    // The two timed-out fetches made one request each, so the third is this one. Waiting for it
    // means the abort meets an exchange already under way.
    ASSERT_TRUE(QTest::qWaitFor([this] { return server.requests().size() == 3; }, 10000));
    aborted.abort();
    // 150 ms is three times the 50 ms deadline, so a timer left running by abort() would have
    // fired by now.
    QTest::qWait(150); // past the deadline: the aborted fetch never finishes
    EXPECT_TRUE(done.isEmpty());
}

TEST_F(WebFetchTest, TheFenceRefusesHostsOffLoopbackBeforeAnyLookUp)
{
    if (!LoopbackFence::isActive())
        GTEST_SKIP() << "the loopback fence is off";
    for (const QString &url : {u"https://sun.example.org/json"_s, u"https://192.168.1.10/json"_s}) {
        const auto fetch = fetchedUrl(QUrl(url));
        EXPECT_EQ(fetch->error(), u"the loopback fence refused a request to %1"_s.arg(QUrl(url).host()));
    }
    // A redirect is fenced too.
    server.serve(u"/away"_s, {302, "", false, "Location: https://sun.example.org/json\r\n"});
    // The policy accepts this https address and the first request stays on loopback, so it is the
    // fence that stops the redirect.
    EXPECT_EQ(fetched(u"/away"_s)->error(), u"the loopback fence refused a request to sun.example.org"_s);
    // Two direct requests and one redirect. The counter is shared by all tests in the process, so
    // it is reset for the next test that checks it.
    EXPECT_EQ(LoopbackFence::refusedCount(), 3u);
    LoopbackFence::resetRefusedCount();
}

} // namespace
