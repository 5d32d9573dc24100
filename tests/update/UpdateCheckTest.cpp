/*
 * Tests the update check from comparing versions to opening a downloaded file. The first tests
 * call the version, URL and feed functions directly; the later ones drive an
 * UpdateWindowController against an HTTP server on loopback that serves the feed, the notes, the
 * download and its signature. What the controller did is read back from recorded alerts, opened
 * URLs, a termination count, the server's request list and the files in a temporary folder. A
 * check has to come before a download, because the download address is taken from the feed the
 * check fetched.
 */
#include "foundation/PlistFile.h"
#include "foundation/UserDefaults.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/RecordingAlerts.h"
#include "update/ReleaseNotesView.h"
#include "update/UpdateFeed.h"
#include "update/UpdateUrls.h"
#include "update/UpdateWindow.h"
#include "update/UpdateWindowController.h"
#include "update/VersionComparison.h"
#include "update/WebPages.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sodium.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

TEST(UpdateVersionTest, PartsCompareAsNumbersAndOverlongVersionsAreNeverNewer)
{
    struct Case
    {
        const char16_t *published;
        const char16_t *current;
        bool newer;
    };
    // Parts compare as numbers, so 2.10 beats 2.9 because 10 is more than 9, and a trailing zero
    // adds nothing: 2.9.0 is not newer than 2.9. Four parts on either side give false, whatever
    // the numbers. 99999999999 is held to 2147483647, which then equals the current version and so
    // is not newer.
    const Case cases[] = {
        {u"2.10", u"2.9", true},   {u"2.9", u"2.10", false},   {u"3", u"2.9.9", true},
        {u"2", u"2.0.1", false},   {u"2.9", u"2.9", false},    {u"2.9.0", u"2.9", false},
        {u"1.2.3.4", u"0.1", false}, {u"2.9", u"1.2.3.4", false}, {u"", u"0.1", false},
        {u"2.9b", u"2.8", true},   {u"beta", u"0.1", false},   {u"0.1.1", u"0.1.0", true},
        {u"99999999999", u"2147483647", false}, // held to 32 bits
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.published).toStdString() + " vs " + QString::fromUtf16(c.current).toStdString());
        EXPECT_EQ(currentVersionIsHigherThanThisVersion(QString::fromUtf16(c.published), QString::fromUtf16(c.current)),
                  c.newer);
    }
}

TEST(UpdateUrlsTest, SavedFileNamesStayInTheirFolder)
{
    struct Case
    {
        const char *url;
        const char16_t *name;
    };
    // Names are decoded first and cleaned after. ..%2F..%2F.bashrc becomes ../../.bashrc, its
    // slashes turn into underscores and its leading dots go, which leaves _.._.bashrc. Backslash,
    // NUL and newline become underscores too. Where nothing is left, as with %2E%2E or a path
    // ending in a slash, a fixed name is used.
    const Case cases[] = {
        {"https://h/dl/Glowmere-2.10.dmg", u"Glowmere-2.10.dmg"},
        {"https://h/dl/..%2F..%2F.bashrc", u"_.._.bashrc"},
        {"https://h/dl/%2E%2E", u"Glowmere-update"},
        {"https://h/dl/.hidden", u"hidden"},
        {"https://h/dl/", u"Glowmere-update"},
        {"https://h/dl/a%5Cb%00c%0A.zip", u"a_b_c_.zip"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(UpdateUrls::savedFileName(QUrl(QString::fromLatin1(c.url))), QString::fromUtf16(c.name));
    }
    // The limit counts UTF-8 bytes, not characters: 300 é take 600 bytes, and .tar.gz adds seven.
    // At most 96 é fit beside the ending in 200 bytes. The ending has to survive whole, and the
    // cut must not split an é in half.
    const QString longName = UpdateUrls::savedFileName(QUrl(u"https://h/"_s + QString(300, u'é') + u".tar.gz"_s));
    EXPECT_LE(longName.toUtf8().size(), 200);
    EXPECT_TRUE(longName.endsWith(u"é.tar.gz"_s));
}

TEST(UpdateUrlsTest, OnlyHttpsOrLoopbackHttpIsFetched)
{
    EXPECT_TRUE(UpdateUrls::isAllowedUrl(QUrl(u"http://127.0.0.1:8080/x"_s)));
    EXPECT_FALSE(UpdateUrls::isAllowedUrl(QUrl(u"file:///etc/passwd"_s)));
    EXPECT_FALSE(UpdateUrls::isAllowedUrl(QUrl(u"ftp://127.0.0.1/x"_s)));
    // Plain HTTP elsewhere is refused before any look-up, so the fence never sees it.
    EXPECT_FALSE(UpdateUrls::isAllowedUrl(QUrl(u"http://10.0.0.1/x"_s)));
    EXPECT_FALSE(UpdateUrls::isAllowedUrl(QUrl(u"http://localhost/x"_s)));
}

TEST(UpdateFeedTest, HostileFeedsReadAsNothingOrAsAbsentValues)
{
    const QByteArray notAList = "<html>oops</html>";
    // A well-formed property list whose root is an array, so it parses but is still no feed.
    const QByteArray arrayRoot = PlistFile::toXml(PlistArray());
    // One byte over the limit, the smallest size that has to be refused.
    const QByteArray huge(UpdateFeed::maxBytes + 1, ' ');
    // The last entry has the binary property list header and then two stray bytes, so it is
    // recognised by its start and fails in its body.
    for (const QByteArray &bytes : {notAList, arrayRoot, huge, QByteArray(), QByteArray("bplist00\xff\xff", 10)}) {
        // Declared inside the loop so that a message left by one input cannot satisfy the check
        // for the next.
        QString error;
        EXPECT_FALSE(UpdateFeed::read(bytes, &error).has_value());
        EXPECT_FALSE(error.isEmpty());
    }
    // A dictionary with bad values is still a feed; each bad value just reads as absent. The
    // number 3 gives an empty version rather than "3". This is also where the binary format is
    // read, as feedFor() writes XML.
    PlistDict wrongTypes;
    wrongTypes.insert(u"currentversion"_s, 3);
    wrongTypes.insert(u"downloadurl"_s, u"not a url at all ::"_s);
    wrongTypes.insert(u"newinthisversionurl"_s, PlistArray());
    const auto feed = UpdateFeed::read(PlistFile::toBinary(wrongTypes));
    ASSERT_TRUE(feed.has_value());
    EXPECT_TRUE(feed->currentVersion.isEmpty());
    EXPECT_FALSE(feed->downloadUrl.isValid());
    EXPECT_FALSE(feed->notesUrl.isValid());
}

// A checker whose maker's host is a server on 127.0.0.1, this version 2.9, and its
// downloads in a folder of the test's own.
class UpdateCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // sodium_init() returns 1 when the library is already set up, as it is from the second
        // test on in one process, so only a negative result is a failure.
        ASSERT_GE(sodium_init(), 0);
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(server.isListening());
        defaults = std::make_unique<UserDefaults>(m_dir.filePath(u"Glowmere.plist"_s));
        defaults->setValue(WebPages::hostKey(), server.host());
        // Each test gets its own key pair. The public half goes into the defaults as base64, where
        // the checker finds it; the secret half stays here for signature().
        crypto_sign_keypair(m_publicKey, m_secretKey);
        const QByteArray key(reinterpret_cast<const char *>(m_publicKey), sizeof m_publicKey);
        defaults->setValue(u"updateSigningKey"_s, QString::fromLatin1(key.toBase64()));
        pages = std::make_unique<WebPages>(*defaults, [this](const QUrl &url) {
            opened.append(url);
            return true;
        });
        // Built after the host and key are in the defaults, and before the setters below replace
        // everything that would reach the user: alerts, the downloads folder, the opener and
        // quitting.
        checker = std::make_unique<UpdateWindowController>(*defaults, *pages);
        checker->setThisVersion(u"2.9"_s);
        checker->setAlertPresenter(&alerts);
        checker->setDownloadsFolder(downloads());
        checker->setOpener([this](const QUrl &url) {
            opened.append(url);
            return true;
        });
        // Counts instead of quitting, since a real quit would end the test run.
        checker->setTerminate([this] { ++terminations; });
        // Gives the item a menu to be taken out of, so tests can tell from menu.actions() whether
        // a check removed it.
        menu.addAction(checker->turnOnAutoUpdatesMenuItem());
    }

    // Only names the folder. SetUp() does not create it, so a test can use its absence as proof
    // that nothing was saved.
    QString downloads() const { return m_dir.filePath(u"Downloads"_s); }

    // The saved file takes its name from downloadPath and not from version: tests that publish 3.0
    // still end up with Glowmere-2.10.zip. Notes and download both sit on the feed's own host,
    // which the checker insists on for the download.
    QByteArray feedFor(const QString &version, const QString &downloadPath = u"/dl/Glowmere-2.10.zip"_s) const
    {
        PlistDict feed;
        feed.insert(u"currentversion"_s, version);
        feed.insert(u"releasedate"_s, u"12 March <b>2031</b>"_s);
        feed.insert(u"newinthisversionurl"_s, server.url(u"/notes.html"_s));
        feed.insert(u"downloadurl"_s, server.url(downloadPath));
        return PlistFile::toXml(feed);
    }

    // Puts up the feed and its notes only. A test that downloads has to serve the file, and its
    // .sig where needed, by itself.
    void publishFeed(const QString &version)
    {
        server.serve(UpdateUrls::feedPath(), {200, feedFor(version)});
        server.serve(u"/notes.html"_s, {200, QByteArrayLiteral("<html><body><h1>New</h1><p>Faster lamps.</p></body></html>")});
    }

    // Makes a detached signature, the 64 bytes alone without the message. Its length is fixed, so
    // the length output is not asked for.
    QByteArray signature(const QByteArray &bytes) const
    {
        QByteArray sig(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(bytes.constData()),
                             static_cast<unsigned long long>(bytes.size()), m_secretKey);
        return sig;
    }

    // Runs one check to its end. The spy is made before the call because the signal may come
    // during it; the size is looked at first, since wait() would only notice a further signal.
    void check(UpdateWindowController::Check kind)
    {
        QSignalSpy done(checker.get(), &UpdateWindowController::checkFinished);
        checker->checkForUpdates(kind);
        ASSERT_TRUE(done.size() == 1 || done.wait(10000));
    }

    // Runs one download of what the last check found, so check() has to come first. If no signal
    // arrives, the expectation has already failed and Failed is returned, which avoids taking
    // first() of an empty list.
    UpdateWindowController::DownloadOutcome download()
    {
        QSignalSpy done(checker.get(), &UpdateWindowController::downloadFinished);
        checker->loadUpdate();
        EXPECT_TRUE(done.size() == 1 || done.wait(10000));
        EXPECT_FALSE(checker->updateWindow()->isDownloading()); // the indicator stops, whatever the outcome
        return done.isEmpty() ? UpdateWindowController::DownloadOutcome::Failed
                              : done.first().first().value<UpdateWindowController::DownloadOutcome>();
    }

    // Declared first and so destroyed last: the folder goes away after the objects that were given
    // paths in it.
    QTemporaryDir m_dir;
    LoopbackHttpServer server;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<WebPages> pages;
    std::unique_ptr<UpdateWindowController> checker;
    RecordingAlerts alerts;
    // Filled by both openers, the one given to WebPages and the one given to the checker, in the
    // order of the calls.
    QList<QUrl> opened;
    int terminations = 0;
    QMenu menu;
    unsigned char m_publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char m_secretKey[crypto_sign_SECRETKEYBYTES];
};

// A newer version opens the window on a manual check and shows the button on an automatic one. A
// manual check leaves the button as it was, which is why the first row expects none and the third
// expects it. When nothing is newer the button goes, and only a manual check says so in an alert.
TEST_F(UpdateCheckTest, AutomaticAndManualChecksEndDifferently)
{
    struct Case
    {
        UpdateWindowController::Check kind;
        const char16_t *published;
        bool button, window;
        const char16_t *alert; // the text of the one alert; null: none
    };
    using enum UpdateWindowController::Check;
    // In turn: the button shows what the last check found.
    const Case cases[] = {
        {Manual, u"2.10", false, true, nullptr},
        {Automatic, u"2.10", true, false, nullptr},
        {Manual, u"2.10", true, true, nullptr},
        {Automatic, u"2.9", false, false, nullptr},
        {Automatic, u"2.10", true, false, nullptr},
        {Manual, u"2.9", false, false, u"No update available"},
        {Manual, u"1.2.3.4", false, false, u"No update available"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.published).toStdString() + (c.kind == Manual ? " manual" : " automatic"));
        publishFeed(QString::fromUtf16(c.published));
        // The presenter keeps all alerts, so without this a row would also see those of the rows
        // before it.
        alerts.asked.clear();

        check(c.kind);
        EXPECT_EQ(checker->newVersionButton()->isVisibleTo(nullptr), c.button);
        EXPECT_EQ(checker->updateWindow()->isVisible(), c.window);
        QList<RecordingAlerts::Alert> expected;
        if (c.alert)
            expected.append({u"Update check"_s, QString::fromUtf16(c.alert), {u"OK"_s}});
        EXPECT_EQ(alerts.asked, expected);
        // The window's texts are compared only where a newer version was found. Automatic rows
        // count too: the window is filled in although it stays closed.
        if (c.button || c.window) {
            EXPECT_EQ(checker->updateWindow()->versionTextField()->text(), QString::fromUtf16(c.published));
            EXPECT_EQ(checker->updateWindow()->releaseDateTextField()->text(), u"12 March <b>2031</b>"_s);
            EXPECT_TRUE(checker->updateWindow()->updateTextView()->toPlainText().contains(u"Faster lamps."_s));
        }
        // The controller is shared by all rows, so a window left open by the first, manual row
        // would fail the automatic one after it.
        checker->closeSheet();
    }
    // The launch check took the menu item for turning checks on away.
    EXPECT_TRUE(menu.actions().isEmpty());
    // A screen reader can name the button.
    EXPECT_EQ(checker->newVersionButton()->accessibleName(), u"New Version Available"_s);
}

TEST_F(UpdateCheckTest, ChecksTurnedOffFetchNothingUntilTurnedOn)
{
    publishFeed(u"3.0"_s);
    defaults->setValue(u"automaticUpdateCheck"_s, false);
    // The check still reports that it finished, which is what the helper waits for; it just makes
    // no request, although a newer version is on offer.
    check(UpdateWindowController::Check::Automatic);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(menu.actions(), QList<QAction *>{checker->turnOnAutoUpdatesMenuItem()});

    checker->turnOnAutomaticUpdates();
    EXPECT_TRUE(defaults->storedValue(u"automaticUpdateCheck"_s).toBool());
    EXPECT_TRUE(menu.actions().isEmpty());
}

TEST_F(UpdateCheckTest, AMissingOrBrokenFeedIsSilentAndForgetsTheLastOne)
{
    // Applies to the whole fetch, not to the pause between bytes. In the slow reply the pauses of
    // 20 ms stay far below 300 ms, so a limit on idle time would never stop it.
    checker->setCheckDeadline(std::chrono::milliseconds(300));
    publishFeed(u"3.0"_s);
    const QByteArray feed = feedFor(u"3.0"_s);
    for (const LoopbackHttpServer::Reply &reply :
         {LoopbackHttpServer::Reply{404, "gone"}, LoopbackHttpServer::Reply{200, "<<<not a property list"},
          LoopbackHttpServer::Reply{200, QByteArray(200, 'x'), true},
          LoopbackHttpServer::Reply{200, QByteArray(UpdateFeed::maxBytes + 1, ' ')},
          // a good feed a byte every 20 ms: six seconds and more, past the deadline
          LoopbackHttpServer::Reply{200, feed, false, {}, false, std::chrono::milliseconds(20)}}) {
        // Every round starts from a good feed that shows the button, so there is something to
        // forget when the bad reply follows.
        server.serve(UpdateUrls::feedPath(), {200, feed});
        check(UpdateWindowController::Check::Automatic);
        ASSERT_TRUE(checker->currentVersionDictionary().has_value());
        ASSERT_TRUE(checker->newVersionButton()->isVisibleTo(nullptr));

        server.serve(UpdateUrls::feedPath(), reply);
        QElapsedTimer clock;
        clock.start();
        check(UpdateWindowController::Check::Manual);
        // Lies between the 300 ms deadline and the six seconds the slow feed would need, with room
        // for a busy machine.
        EXPECT_LT(clock.elapsed(), 3000);
        EXPECT_FALSE(checker->currentVersionDictionary().has_value());
        EXPECT_FALSE(checker->newVersionButton()->isVisibleTo(nullptr)); // nothing newer is known now
        // Even a manual check stays quiet when the feed cannot be had, unlike one that reads a
        // feed with nothing newer in it.
        EXPECT_TRUE(alerts.asked.isEmpty());
        EXPECT_FALSE(checker->updateWindow()->isVisible());
    }
    // With no feed the download button does nothing.
    checker->loadUpdate();
    // loadUpdate() is called directly here, since the download() helper would wait for a finish
    // signal.
    EXPECT_FALSE(checker->isDownloading());
}

// Tells which files of a folder were opened or read while it lives, and keeps its FIFOs
// from holding whoever opens one: a reader blocked there is let go at once (a writer
// comes and goes) and counted.
class FileOpenWatch final
{
public:
    explicit FileOpenWatch(const QString &folder, const QStringList &fifos)
        : m_inotify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // Covers the entries directly in the folder, not those of subfolders. The descriptor does
        // not block, so touched() can read until the queue is empty and return.
        inotify_add_watch(m_inotify, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS);
        // The list is captured by value because the thread goes on using it after the constructor
        // has returned.
        m_releaser = std::thread([this, fifos] {
            while (!m_stop.load()) {
                for (const QString &fifo : fifos) {
                    // Opening a FIFO for writing without blocking fails at once while nobody reads
                    // it. Success therefore means that a reader is there, and the open also
                    // releases one that is stuck in its own open call; closing again gives it end
                    // of file.
                    const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
                    if (writer >= 0) { // only while someone has it open for reading
                        ::close(writer);
                        m_fifoOpens.fetch_add(1);
                    }
                }
                // Keeps the polling cheap, and bounds how long the destructor waits for the thread
                // to notice m_stop.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    // The thread uses this object's members, so it is stopped and joined before they go.
    // Destroying a std::thread that is still joinable would end the program.
    ~FileOpenWatch()
    {
        m_stop.store(true);
        m_releaser.join();
        ::close(m_inotify);
    }
    // The thread holds this object's address and the destructor closes the descriptor, so a copy
    // could own neither.
    FileOpenWatch(const FileOpenWatch &) = delete;
    FileOpenWatch &operator=(const FileOpenWatch &) = delete;

    // The names opened or read since the last call.
    QStringList touched()
    {
        QStringList names;
        // The kernel writes inotify_event records into the buffer, which are then read in place,
        // so it needs their alignment.
        alignas(inotify_event) char buffer[4096];
        ssize_t length = 0;
        // Ends when the queue is empty: the non-blocking read then returns -1.
        while ((length = ::read(m_inotify, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                // A length of zero marks an event on the folder itself, which has no name. Opening
                // and reading one file are separate events, so a name already listed is skipped.
                if (event->len > 0 && !names.contains(QFile::decodeName(event->name)))
                    names.append(QFile::decodeName(event->name));
                // Records vary in size: a 16-byte head and then len bytes of name, padding
                // included. A short name padded to 16 bytes puts the next record 32 bytes on.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }
    // How often a FIFO was opened since the last call.
    int fifoOpens() { return m_fifoOpens.exchange(0); }

private:
    int m_inotify;
    std::atomic<bool> m_stop{false};
    // Raised by the thread and swapped for zero by fifoOpens() in one step, so an open counted in
    // between is not lost.
    std::atomic<int> m_fifoOpens{0};
    std::thread m_releaser;
};

TEST_F(UpdateCheckTest, ReleaseNotesOpenNothingTheyReferTo)
{
    // Real images and a style sheet beside a FIFO, in a folder of their own.
    const QDir local(m_dir.filePath(u"local"_s));
    ASSERT_TRUE(local.mkpath(u"."_s));
    // The images are real and readable, so a view that did load them would succeed and leave its
    // trace in the watch.
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    for (const QString &name : {u"relative.png"_s, u"absolute.png"_s, u"url.png"_s, u"background.png"_s})
        ASSERT_TRUE(red.save(local.filePath(name)));
    QFile css(local.filePath(u"style.css"_s));
    ASSERT_TRUE(css.open(QIODevice::WriteOnly));
    css.write("p { color: red }");
    css.close();
    // Reading a FIFO that has no writer blocks. A view that opened it would hang the test, were it
    // not for the watch's thread.
    const QString fifo = local.filePath(u"fifo"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A path without a folder is the working folder's.
    const QString working = QDir::currentPath();
    // Makes relative.png point at an existing file; otherwise the relative case would pass merely
    // because nothing was found.
    ASSERT_TRUE(QDir::setCurrent(local.path()));

    struct Case
    {
        const char *what;
        QString html;
    };
    const QString root = local.path();
    const Case cases[] = {
        {"a relative path", u"<img src=\"relative.png\">"_s},
        {"an absolute path", u"<img src=\"%1/absolute.png\">"_s.arg(root)},
        {"a file URL", u"<img src=\"file://%1/url.png\">"_s.arg(root)},
        {"a FIFO", u"<img src=\"%1\"><img src=\"file://%1\">"_s.arg(fifo)},
        {"a FIFO with a size", u"<img src=\"%1\" width=20 height=20>"_s.arg(fifo)},
        {"backgrounds", u"<body background=\"%1/background.png\"><table background=\"%2\"><tr><td "
                        u"style=\"background-image: url(%2)\">x</td></tr></table></body>"_s.arg(root, fifo)},
        {"style sheets", u"<link rel=stylesheet href=\"%1/style.css\"><link rel=stylesheet href=\"%2\">"
                         u"<style>@import url(%1/style.css);</style>"_s.arg(root, fifo)},
    };
    ReleaseNotesView *notes = checker->updateWindow()->updateTextView();
    // Made only after the files are written, so that the test's own opening of them is not
    // reported.
    FileOpenWatch watch(root, {fifo});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(notes->showNotes((u"<html><p>Notes</p>"_s + c.html + u"</html>"_s).toUtf8()));
        notes->grab(); // lays the notes out and paints them, which is when images are asked for
        QCoreApplication::processEvents();
        // Shows that the notes were really taken in and laid out; an empty view would open nothing
        // either.
        EXPECT_EQ(notes->toPlainText().left(5), u"Notes"_s);
        // The call empties the queue, so each case is charged only with its own opens.
        EXPECT_EQ(watch.touched(), QStringList());
        EXPECT_EQ(watch.fifoOpens(), 0);
    }
    ASSERT_TRUE(QDir::setCurrent(working));

    // Fetched notes ask the server for nothing they name either.
    publishFeed(u"3.0"_s);
    // Has to follow publishFeed(), which serves plain notes under the same path.
    server.serve(u"/notes.html"_s,
                 {200, (u"<html><body><p>Notes</p><img src=\"%1\"><link rel=stylesheet href=\"%2\"></body></html>"_s)
                           .arg(server.url(u"/tracker.png"_s), server.url(u"/style.css"_s))
                           .toUtf8()});
    check(UpdateWindowController::Check::Manual);
    notes->grab();
    EXPECT_EQ(notes->toPlainText().left(5), u"Notes"_s);
    // The one request for the notes proves that the server records what is fetched, which gives
    // the two absences below their meaning.
    EXPECT_EQ(server.requests().filter(u"/notes.html"_s).size(), 1);
    EXPECT_FALSE(server.requests().contains(u"/tracker.png"_s));
    EXPECT_FALSE(server.requests().contains(u"/style.css"_s));

    // Markup is read as such, plain text stays plain, and bytes that are no text leave
    // the view as it was.
    QString error;
    EXPECT_TRUE(notes->showNotes("a <b>bold</b> move", &error));
    EXPECT_EQ(notes->toPlainText(), u"a bold move"_s);
    EXPECT_TRUE(notes->showNotes("1 < 2", &error));
    EXPECT_EQ(notes->toPlainText(), u"1 < 2"_s);
    // The byte 0xff cannot occur in UTF-8, so these bytes are turned down and the text of the call
    // before stays.
    EXPECT_FALSE(notes->showNotes("broken \xff\xfa bytes", &error));
    EXPECT_EQ(notes->toPlainText(), u"1 < 2"_s);
}

TEST_F(UpdateCheckTest, AFailedDownloadSavesNothingAndSaysSo)
{
    publishFeed(u"3.0"_s);
    check(UpdateWindowController::Check::Manual);
    for (const LoopbackHttpServer::Reply &reply :
         {LoopbackHttpServer::Reply{404, "no such file"}, LoopbackHttpServer::Reply{200, "half of it", true}}) {
        server.serve(u"/dl/Glowmere-2.10.zip"_s, reply);
        alerts.asked.clear();
        EXPECT_EQ(download(), UpdateWindowController::DownloadOutcome::Failed);
        EXPECT_EQ(alerts.titles(), QStringList{u"Download failed"_s});
        // Hidden files are listed too, so a leftover partial file under a dotted name would be
        // noticed.
        EXPECT_TRUE(QDir(downloads()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    EXPECT_TRUE(opened.isEmpty());

    // The next download saves only its own bytes, passes its check, is opened, and
    // the application is asked to quit.
    const QByteArray good = QByteArrayLiteral("PK the new version");
    server.serve(u"/dl/Glowmere-2.10.zip"_s, {200, good});
    // The signature is fetched from the download's own path with .sig added, and covers exactly
    // the bytes served.
    server.serve(u"/dl/Glowmere-2.10.zip.sig"_s, {200, signature(good)});
    EXPECT_EQ(download(), UpdateWindowController::DownloadOutcome::Opened);
    const QString saved = QDir(downloads()).filePath(u"Glowmere-2.10.zip"_s);
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), good);
    EXPECT_EQ(QDir(downloads()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Glowmere-2.10.zip"_s});
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(saved)});
    // The request to quit may come after the download has reported its outcome, so it is waited
    // for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return terminations == 1; }, 2000));
}

TEST_F(UpdateCheckTest, ADownloadThatFailsItsCheckIsKeptUnopened)
{
    const QString saved = QDir(downloads()).filePath(u"Glowmere-2.10.zip"_s);
    // The fixture does not create this folder, and the earlier file has to exist before the first
    // download.
    ASSERT_TRUE(QDir().mkpath(downloads()));
    {
        // An executable left there earlier loses its execute bit with the new content.
        QFile earlier(saved);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        // Gives the execute bits that the permission check in the loop expects to find gone.
        earlier.setPermissions(earlier.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    }
    publishFeed(u"3.0"_s);
    check(UpdateWindowController::Check::Manual);
    const QByteArray bytes = QByteArrayLiteral("the new version");
    server.serve(u"/dl/Glowmere-2.10.zip"_s, {200, bytes});
    struct Case
    {
        const char *what;
        LoopbackHttpServer::Reply signature;
    };
    // The second signature is made with the right key but over other content. The third is the
    // right one cut to 63 of its 64 bytes, so a length mismatch has to count as a failed check.
    const Case cases[] = {
        {"no signature", {404, "none"}},
        {"signature of other bytes", {200, signature("something else")}},
        {"truncated signature", {200, signature(bytes).left(63)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        server.serve(u"/dl/Glowmere-2.10.zip.sig"_s, c.signature);
        opened.clear();
        alerts.asked.clear();
        EXPECT_EQ(download(), UpdateWindowController::DownloadOutcome::Kept);
        EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(downloads())}); // the folder, never the file
        EXPECT_EQ(alerts.titles(), QStringList{u"Update not opened"_s});
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), bytes);
        // A file that failed its check keeps its content but must not be runnable by anyone.
        EXPECT_EQ(file.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther | QFile::ExeUser), 0);
    }
    // A signature is worthless without the maker's key.
    server.serve(u"/dl/Glowmere-2.10.zip.sig"_s, {200, signature(bytes)});
    // Takes effect on the next download without a new checker, although the signature served is a
    // good one.
    defaults->setValue(u"updateSigningKey"_s, u""_s);
    EXPECT_EQ(download(), UpdateWindowController::DownloadOutcome::Kept);
    QTest::qWait(20); // no termination follows
    EXPECT_EQ(terminations, 0);
}

TEST_F(UpdateCheckTest, ADownloadFromAnotherHostIsRefusedUnfetched)
{
    // Written out by hand, since feedFor() puts the download on the feed's own host. It names no
    // notes, which does not stop the check.
    PlistDict feed;
    feed.insert(u"currentversion"_s, u"3.0"_s);
    feed.insert(u"downloadurl"_s, u"https://downloads.example.org/Glowmere.zip"_s);
    server.serve(UpdateUrls::feedPath(), {200, PlistFile::toXml(feed)});
    check(UpdateWindowController::Check::Manual);
    EXPECT_EQ(download(), UpdateWindowController::DownloadOutcome::Failed);
    EXPECT_EQ(alerts.asked.size(), 1);
    // The folder was never created, so the refusal came before any saving was prepared.
    EXPECT_FALSE(QDir(downloads()).exists());
}

TEST_F(UpdateCheckTest, ARedirectOffTheFeedsHostIsRefusedForTheFileAndItsSignature)
{
    // This address is loopback as well, so only the difference in host can be the reason for
    // refusing it.
    LoopbackHttpServer elsewhere(QHostAddress(u"127.0.0.2"_s));
    ASSERT_TRUE(elsewhere.isListening());
    const QByteArray bytes = QByteArrayLiteral("PK the new version");
    // Left without a line ending so that the second redirect can add .sig first, giving a Location
    // that ends in .zip.sig.
    const QByteArray away = "Location: " + elsewhere.url(u"/dl/Glowmere-2.10.zip"_s).toUtf8();
    elsewhere.serve(u"/dl/Glowmere-2.10.zip"_s, {200, bytes});
    elsewhere.serve(u"/dl/Glowmere-2.10.zip.sig"_s, {200, signature(bytes)}); // even a good signature
    publishFeed(u"3.0"_s);
    check(UpdateWindowController::Check::Manual);

    // With the file itself redirected there is nothing to save, so the outcome is Failed.
    server.serve(u"/dl/Glowmere-2.10.zip"_s, {302, "", false, away + "\r\n"});
    EXPECT_EQ(download(), UpdateWindowController::DownloadOutcome::Failed);
    EXPECT_EQ(alerts.titles(), QStringList{u"Download failed"_s});
    EXPECT_TRUE(QDir(downloads()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // Now the file comes straight from the feed's host and only its signature is redirected. The
    // file is saved but counts as unsigned, hence Kept.
    server.serve(u"/dl/Glowmere-2.10.zip"_s, {200, bytes});
    server.serve(u"/dl/Glowmere-2.10.zip.sig"_s, {302, "", false, away + ".sig\r\n"});
    EXPECT_EQ(download(), UpdateWindowController::DownloadOutcome::Kept);
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(downloads())}); // the folder, never the file
    // Stronger than discarding the answer: neither redirect was followed, so the second server was
    // never contacted.
    EXPECT_TRUE(elsewhere.requests().isEmpty());
    QTest::qWait(20); // no termination follows
    EXPECT_EQ(terminations, 0);
}

} // namespace
