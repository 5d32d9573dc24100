/*
 * Redirects the process's own standard error, writes to it directly or through logLine, and checks
 * the text that arrives in the console. The bytes go from the pipe through StderrPipe::received to
 * ConsoleView::appendBytes on the main thread, so a test has to run the event loop or stop the
 * pipe before it looks at the view. Standard error is shared by the whole process, so a capture
 * must end before the next test begins. The bound on the view's text and the find field are
 * checked with bytes appended directly, without a pipe.
 */
#include "console/Console.h"
#include "console/ConsoleView.h"
#include "console/ConsoleWindow.h"

#include "foundation/Dispatch.h"
#include "foundation/Log.h"
#include "platform/StderrPipe.h"
#include "tests/foundation/StderrCapture.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QTextBlock>

#include <cstdio>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A write may take fewer bytes than it was given, so this goes on from where the last one ended
// until nothing is left. It bypasses stdio and its buffering.
void writeToStderr(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, data, static_cast<size_t>(left));
        ASSERT_GT(written, 0);
        data += written;
        left -= written;
    }
}

// Standard error captured into a console view, as the application runs it.
class ConsoleTest : public ::testing::Test
{
protected:
    // Connects before the pipe starts, so that the first chunk has a receiver. The view is the
    // context object, which makes the lambda run on the view's thread.
    void start(bool tee = false)
    {
        QObject::connect(&m_pipe, &StderrPipe::received, &m_view, [this](const QByteArray &bytes) {
            // Only counted here and checked in TearDown, after the last chunk has come in.
            m_offMainThread += Dispatch::isMainThread() ? 0 : 1;
            m_received += bytes.size();
            m_view.appendBytes(bytes);
        });
        m_pipe.setTee(tee);
        ASSERT_TRUE(m_pipe.start());
    }
    void TearDown() override
    {
        // Stopping hands over what is left in the pipe, so it comes before the check and while the
        // view still exists.
        m_pipe.stop();
        EXPECT_EQ(m_offMainThread, 0);
    }

    // Writes each piece once the console has received everything before it, so that
    // every piece arrives in a chunk of its own.
    void writeSeparately(const QList<QByteArray> &pieces)
    {
        // Starts from what has already arrived, so a test can call this several times.
        qsizetype total = m_received;
        for (const QByteArray &piece : pieces) {
            writeToStderr(piece);
            total += piece.size();
            ASSERT_TRUE(QTest::qWaitFor([&] { return m_received == total; }, 10000))
                << m_received << " of " << total << " bytes arrived";
        }
    }
    bool waitForText(const QString &text)
    {
        return QTest::qWaitFor([&] { return m_view.toPlainText() == text; }, 20000);
    }

    ConsoleView m_view;
    StderrPipe m_pipe;
    // Counts raw bytes and not characters, because the view may hold back part of a character
    // until the rest arrives.
    qsizetype m_received = 0;
    int m_offMainThread = 0;
};

TEST_F(ConsoleTest, LineLoggedOnAnotherThreadIsShownOnTheMainThread)
{
    start();
    std::thread worker([] { logLine(LogLevel::Error, u"heartbeat thread says hello"_s); });
    // The line has been written by now, but the view shows it only once the main thread runs its
    // event loop in the wait below.
    worker.join();
    EXPECT_TRUE(waitForText(u"heartbeat thread says hello\n"_s)) << m_view.toPlainText().toStdString();
}

TEST_F(ConsoleTest, ChunksSplittingCharactersOrHoldingInvalidBytesDecodeWithoutLosingTheRest)
{
    struct Case
    {
        const char *name;
        QList<QByteArray> pieces;
        QString shown;
    };
    const QByteArray bulb = u"\U0001F4A1"_s.toUtf8(); // four bytes
    // A split character must come out whole once its last byte arrives, while each byte that can
    // never belong to one becomes a replacement character of its own: FF FE gives two, and so does
    // E2 82 followed by y.
    const Case cases[] = {
        {"two-byte character split", {"caf\xC3", "\xA9 open\n"}, u"caf\u00E9 open\n"_s},
        {"four-byte character in three chunks",
         {"lamp " + bulb.left(1), bulb.mid(1, 2), bulb.mid(3) + " on\n"},
         u"lamp \U0001F4A1 on\n"_s},
        {"bytes that are not UTF-8", {"a\xFF\xFE" "b\n", "next line\n"}, u"a\uFFFD\uFFFDb\nnext line\n"_s},
        {"sequence cut short", {"x\xE2\x82", "y\n"}, u"x\uFFFD\uFFFDy\n"_s},
    };
    start();
    // Grows from case to case because the view is never cleared. A case that left bytes behind in
    // the decoder would therefore spoil the next one.
    QString shown;
    for (const Case &c : cases) {
        writeSeparately(c.pieces);
        shown += c.shown;
        ASSERT_TRUE(waitForText(shown)) << c.name << ": " << m_view.toPlainText().toStdString();
    }
}

TEST_F(ConsoleTest, TenKilobytesCutAtEveryFewBytesArriveExactly)
{
    QString text;
    for (int line = 0; text.size() < 10'000; ++line)
        text += u"Glühlampe №%1 — 💡 ✓\n"_s.arg(line);
    const QByteArray bytes = text.toUtf8();
    // The sizes run 1, 3, 5 up to 23, then 2, 4 up to 24, and then from 3 again, so the cuts fall
    // at ever different places in the characters.
    QList<QByteArray> pieces;
    // Odd piece sizes cut through multi-byte characters again and again.
    for (qsizetype at = 0, size = 1; at < bytes.size(); at += size, size = size % 23 + 2)
        pieces.append(bytes.mid(at, size));
    start();
    writeSeparately(pieces);
    EXPECT_TRUE(waitForText(text));
}

TEST_F(ConsoleTest, MegabyteLineWrittenOnTheMainThreadIsKeptWholeAndInOrder)
{
    QString line = u"long: "_s;
    while (line.size() < 1024 * 1024)
        line += u"0123456789abcdef"_s;
    start();
    // Far beyond the pipe's buffer: the writer must not wait on the main thread.
    logLine(LogLevel::Error, u"before"_s);
    logLine(LogLevel::Error, line);
    logLine(LogLevel::Error, u"after"_s);
    ASSERT_TRUE(waitForText(u"before\n"_s + line + u"\nafter\n"_s));
    // Three lines and the empty block after the last newline.
    EXPECT_EQ(m_view.document()->blockCount(), 4);
    EXPECT_EQ(m_view.document()->findBlockByNumber(1).text(), line);
}

// Lines of different threads may mix in any order, but no line may be torn and each thread's
// numbers must rise without a gap.
TEST_F(ConsoleTest, LinesFromManyThreadsStayWholeAndInEachThreadsOrder)
{
    constexpr int threads = 4;
    constexpr int linesEach = 300;
    start();
    logLine(LogLevel::Error, u"first"_s);
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([t] {
            for (int n = 0; n < linesEach; ++n)
                logLine(LogLevel::Error, u"writer %1 line %2"_s.arg(t).arg(n));
        });
    for (std::thread &writer : writers)
        writer.join();
    // Logged after the writers have finished, so once it is shown everything before it has arrived
    // as well.
    logLine(LogLevel::Error, u"last"_s);

    ASSERT_TRUE(QTest::qWaitFor([&] { return m_view.toPlainText().endsWith(u"last\n"_s); }, 20000));
    QStringList lines = m_view.toPlainText().split(u'\n');
    // The text ends in a newline, so the split leaves an empty last piece.
    ASSERT_EQ(lines.takeLast(), QString());
    ASSERT_EQ(lines.size(), threads * linesEach + 2);
    EXPECT_EQ(lines.takeFirst(), u"first"_s);
    EXPECT_EQ(lines.takeLast(), u"last"_s);
    // The number expected next from each writer. A lost, repeated or swapped line makes the
    // comparison fail.
    int next[threads] = {};
    for (const QString &l : lines) {
        const QStringList words = l.split(u' ');
        ASSERT_EQ(words.size(), 4) << l.toStdString();
        const int t = words[1].toInt();
        ASSERT_TRUE(t >= 0 && t < threads) << l.toStdString();
        EXPECT_EQ(words[3].toInt(), next[t]++) << l.toStdString();
    }
}

TEST_F(ConsoleTest, StoppingPutsStandardErrorBackAndTeeCopiesToIt)
{
    for (const bool tee : {false, true}) {
        SCOPED_TRACE(tee ? "tee" : "no tee");
        m_view.clear();
        m_received = 0;
        // Set up before the pipe starts, so that it is the standard error the pipe copies to and
        // puts back.
        StderrCapture original;
        start(tee);
        logLine(LogLevel::Error, u"while captured"_s);
        m_pipe.stop(); // hands over what is left before it returns
        // No waiting here: the text must be complete when stop() returns.
        EXPECT_EQ(m_view.toPlainText(), u"while captured\n"_s);
        logLine(LogLevel::Error, u"after stop"_s);
        EXPECT_EQ(original.text(), tee ? u"while captured\nafter stop\n"_s : u"after stop\n"_s);
        EXPECT_EQ(m_view.toPlainText(), u"while captured\n"_s);
        // start() connects anew in each round; with the old connection left, the second round
        // would append each chunk twice.
        QObject::disconnect(&m_pipe, nullptr, &m_view, nullptr);
    }
}

TEST(StderrPipeTest, WriteUnderWayWhenStoppingIsReadToItsEnd)
{
    StderrCapture original;
    StderrPipe pipe;
    pipe.setTee(false);
    qsizetype received = 0;
    QObject::connect(&pipe, &StderrPipe::received, &pipe, [&](const QByteArray &bytes) { received += bytes.size(); });
    ASSERT_TRUE(pipe.start());
    const QByteArray big(64 * 1024 * 1024, 'z');
    std::thread writer([&] { writeToStderr(big); });
    // Stop while the one long write is still filling the pipe: it must neither be cut
    // short nor meet a closed pipe.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received > 0; }, 10000));
    pipe.stop();
    writer.join();
    // What was written before the stop went through the pipe and the rest to the restored standard
    // error. The two must add up to the 64 MiB, with nothing lost and nothing counted twice.
    EXPECT_EQ(received + original.text().size(), big.size());
}

TEST_F(ConsoleTest, StartsWhenStandardErrorWasClosed)
{
    std::fflush(stderr);
    // Keeps the real standard error under another number, to be put back at the end.
    const int kept = ::dup(STDERR_FILENO);
    ASSERT_GE(kept, 0);
    ::close(STDERR_FILENO);
    start();
    logLine(LogLevel::Error, u"seen though nothing was listening"_s);
    // The result is only stored for now and checked after the real standard error is back, so that
    // a failure can be reported there.
    const bool shown = waitForText(u"seen though nothing was listening\n"_s);
    m_pipe.stop();
    ::dup2(kept, STDERR_FILENO);
    ::close(kept);
    EXPECT_TRUE(shown) << m_view.toPlainText().toStdString();
}

TEST(ConsoleViewTest, KeepsTheNewestWholeLinesWithinItsBound)
{
    ConsoleView view;
    EXPECT_TRUE(view.isReadOnly());
    view.setMaximumCharacters(20);
    view.appendBytes("line one\nline two\nline three\n");
    // The three lines come to 9 + 9 + 11 = 29 characters; without the first they are 20, exactly
    // the bound.
    EXPECT_EQ(view.toPlainText(), u"line two\nline three\n"_s);
    const QByteArray longLine(50, 'x');
    view.appendBytes(longLine);
    // The newest line is kept whole even though its 50 characters exceed the bound; the older
    // lines go instead.
    EXPECT_EQ(view.toPlainText(), QString::fromLatin1(longLine));
    view.appendBytes("\nshort\n");
    // Now that a newer line follows, the long one can be dropped.
    EXPECT_EQ(view.toPlainText(), u"short\n"_s);
}

TEST(ConsoleWindowTest, ShowsWhatTheRunningConsoleCapturesUntilItIsGone)
{
    StderrCapture original;
    {
        Console console;
        ASSERT_TRUE(console.start());
        logLine(LogLevel::Error, u"engine: sockets open"_s);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return console.window()->view()->toPlainText() == u"engine: sockets open\n"_s; }, 10000));
        // Capturing does not depend on the window: the text is already there before it is first
        // shown.
        EXPECT_FALSE(console.window()->isVisible());
        console.show();
        EXPECT_TRUE(console.window()->isVisible());
    }
    logLine(LogLevel::Error, u"after the console"_s);
    // The end of the block destroyed the console, which put standard error back, so this line
    // reaches the outer capture.
    EXPECT_EQ(original.text(), u"after the console\n"_s);
}

TEST(ConsoleWindowTest, FindShortcutOpensAFieldThatStepsThroughMatchesAndWraps)
{
    ConsoleWindow window;
    window.view()->appendBytes("alpha one\nbeta\nalpha two\n");
    window.showAndRaise();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_FALSE(window.findField()->isVisible());
    QTest::keySequence(&window, QKeySequence::Find);
    ASSERT_TRUE(window.findField()->isVisible());

    QTest::keyClicks(window.findField(), u"alpha"_s);
    const auto selectionStart = [&] { return window.view()->textCursor().selectionStart(); };
    QTest::keyClick(window.findField(), Qt::Key_Return);
    EXPECT_EQ(selectionStart(), 0);
    QTest::keyClick(window.findField(), Qt::Key_Return);
    // The second match starts after the 10 characters of the first line and the 5 of the second,
    // newlines included.
    EXPECT_EQ(selectionStart(), 15);
    QTest::keyClick(window.findField(), Qt::Key_Return); // past the last match: back to the first
    EXPECT_EQ(selectionStart(), 0);
    QTest::keyClick(window.findField(), Qt::Key_Return, Qt::ShiftModifier); // before the first: the last
    EXPECT_EQ(selectionStart(), 15);
    EXPECT_EQ(window.view()->textCursor().selectedText(), u"alpha"_s);

    window.findField()->setText(u"gamma"_s);
    EXPECT_FALSE(window.findNext());
    // A search without a match leaves the selection where it was.
    EXPECT_EQ(selectionStart(), 15);
    QTest::keyClick(window.findField(), Qt::Key_Escape);
    EXPECT_FALSE(window.findField()->isVisible());
}

} // namespace
