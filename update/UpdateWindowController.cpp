/*
 * Runs the update check and the download as two chains of network fetches, each step started by
 * the arrival of the one before. A check fetches the feed, compares versions, fetches the notes,
 * then reveals either a button or the window. A download is written to a file, put in place, and
 * opened only after its signature has been fetched and verified. m_feed links the two chains, and
 * a fetch pointer that is set means its step is still running.
 */
#include "update/UpdateWindowController.h"

#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "update/BundleVersion.h"
#include "update/ReleaseNotesView.h"
#include "update/UpdateSignature.h"
#include "update/UpdateUrls.h"
#include "update/UpdateWindow.h"
#include "update/VersionComparison.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString alertTitle = u"Update check"_s;
// Roomier than the 64 bytes a signature takes, so one of a slightly wrong length can still reach
// verifyFile() and be refused with its size.
constexpr qint64 maxSignatureBytes = 1024;

void removeFromItsMenus(QAction *action)
{
    // associatedObjects() returns a copy, so removing the action inside the loop does not disturb
    // the iteration. Owners other than menus keep the action.
    for (QObject *owner : action->associatedObjects()) {
        if (auto *menu = qobject_cast<QMenu *>(owner))
            menu->removeAction(action);
    }
}

} // namespace

PlistDict UpdateWindowController::updateCheckDefaults()
{
    PlistDict defaults;
    defaults.insert(automaticCheckKey, true);
    return defaults;
}

void UpdateWindowController::registerUpdateCheckDefaults(UserDefaults &defaults)
{
    defaults.registerDefaults(updateCheckDefaults());
}

// The window and the button are made without a parent, because either may later be placed in
// another window; the destructor deletes whichever still exists.
UpdateWindowController::UpdateWindowController(UserDefaults &defaults, WebPages &pages, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_pages(pages)
    , m_network(new QNetworkAccessManager(this))
    , m_window(new UpdateWindow)
    , m_thisVersion(bundleShortVersion())
    , m_downloadsFolder(defaultDownloadsFolder())
    , m_checkAction(new QAction(u"Check for Updates…"_s, this))
    , m_turnOnAction(new QAction(u"Turn On Automatic Update Checks"_s, this))
    , m_newVersionButton(new QPushButton(u"New Version Available"_s))
{
    registerUpdateCheckDefaults(defaults);
    // An empty built-in key is not registered, so a build without one adds no default for the
    // signing key.
    if (const QString key = UpdateSignature::builtInPublicKey(); !key.isEmpty()) {
        PlistDict builtIn;
        builtIn.insert(UpdateSignature::publicKeyKey(), key);
        defaults.registerDefaults(builtIn);
    }
    // With no jar, cookies are neither stored nor sent by these fetches.
    m_network->setCookieJar(nullptr);
    m_opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    m_newVersionButton->setVisible(false);
    m_newVersionButton->setFlat(true);
    m_newVersionButton->setAccessibleName(m_newVersionButton->text());
    m_newVersionButton->setAccessibleDescription(u"Shows what the new version of Glowmere brings"_s);

    connect(m_checkAction, &QAction::triggered, this, [this] { checkForUpdates(Check::Manual); });
    connect(m_turnOnAction, &QAction::triggered, this, &UpdateWindowController::turnOnAutomaticUpdates);
    connect(m_newVersionButton, &QPushButton::clicked, this, &UpdateWindowController::showDetails);

    UpdateWindow *window = m_window;
    connect(window->downloadButton(), &QPushButton::clicked, this, &UpdateWindowController::loadUpdate);
    connect(window->visitButton(), &QPushButton::clicked, this, &UpdateWindowController::visitUpdate);
    connect(window->closeButton(), &QPushButton::clicked, this, &UpdateWindowController::closeSheet);
    // Closed by its title bar or Escape: as if by its button.
    connect(window, &QDialog::rejected, this, &UpdateWindowController::closeSheet);
    // toggled also fires when code changes the box, which is why showDetails() blocks signals
    // while it sets it.
    connect(window->updateCheckCheckbox(), &QCheckBox::toggled, this,
            [this](bool on) { m_defaults.setValue(automaticCheckKey, on); });
}

UpdateWindowController::~UpdateWindowController()
{
    // The download fetch writes into m_download, a member destroyed before QObject deletes its
    // children, so the fetches are stopped here first.
    for (QPointer<WebFetch> *fetch : {&m_feedFetch, &m_notesFetch, &m_downloadFetch, &m_signatureFetch})
        discard(*fetch);
    // The window and the button may have been handed to another window, which then
    // deletes them should it go first.
    delete m_window.data();
    delete m_newVersionButton.data();
}

QString UpdateWindowController::defaultDownloadsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Glowmere/Downloads"_s;
}

void UpdateWindowController::setMainWindow(QWidget *window)
{
    m_mainWindow = window;
    m_alerts.setWindow(window);
}

void UpdateWindowController::setOpener(Opener opener)
{
    // An empty opener is ignored and the current one kept, since m_opener is called without being
    // tested.
    if (opener)
        m_opener = std::move(opener);
}

bool UpdateWindowController::isDownloading() const
{
    // The signature fetch counts too: a second download started then would replace m_savedPath
    // while the first file still awaits its verification.
    return m_downloadFetch || m_signatureFetch;
}

bool UpdateWindowController::currentVersionIsHigherThanThisVersion(const QString &version) const
{
    // The leading :: reaches the free function; without it, name lookup would stop at this method.
    return ::currentVersionIsHigherThanThisVersion(version, m_thisVersion);
}

void UpdateWindowController::awakeFromNib()
{
    // With automatic checks off, checkFinished is emitted before this returns, so anyone who needs
    // that signal must be connected beforehand.
    checkForUpdates(Check::Automatic);
}

// ---- the check ----

void UpdateWindowController::checkForUpdates(Check kind)
{
    if (kind == Check::Automatic) {
        if (!m_defaults.boolForKey(automaticCheckKey)) {
            Q_EMIT checkFinished();
            return;
        }
        // Automatic checks are known to be on here, so the menu item that turns them on has
        // nothing left to do.
        removeFromItsMenus(m_turnOnAction);
    }
    // A new check replaces one still running.
    discard(m_feedFetch);
    discard(m_notesFetch);
    // Kept for the later steps: it decides whether "No update available" is said and whether the
    // button or the window appears.
    m_checkKind = kind;
    m_feedFetch = checkFetch(UpdateUrls::feedUrl(m_pages), UpdateFeed::maxBytes, &UpdateWindowController::feedArrived);
}

void UpdateWindowController::feedArrived()
{
    // The pattern of all four arrival handlers: take the pointer, clear the member so the step no
    // longer counts as running, and delete later because the fetch is still emitting its signal.
    // `done` stays usable until control returns to the event loop.
    WebFetch *done = m_feedFetch;
    m_feedFetch = nullptr;
    done->deleteLater();
    // Cleared before the outcome is known, so after a failed check loadUpdate() finds no feed and
    // does nothing.
    m_feed.reset();
    QString error = done->error();
    if (error.isEmpty())
        m_feed = UpdateFeed::read(done->body(), &error);
    if (!m_feed) {
        // The window stays as it is; only the log says why.
        logLine(LogLevel::Ordinary, u"update check: no feed from %1: %2"_s.arg(done->url().toDisplayString(), error));
        m_newVersionButton->setVisible(false);
        Q_EMIT checkFinished();
        return;
    }
    if (!currentVersionIsHigherThanThisVersion(m_feed->currentVersion)) {
        m_newVersionButton->setVisible(false);
        // Only someone who asked is told there is nothing new; an automatic check ends silently.
        if (m_checkKind == Check::Manual)
            alert(alertTitle, u"No update available"_s);
        Q_EMIT checkFinished();
        return;
    }
    // The new version is presented only once this fetch ends, so that the notes are in place when
    // the window opens.
    m_notesFetch = checkFetch(m_feed->notesUrl, ReleaseNotesView::maxBytes, &UpdateWindowController::notesArrived);
}

void UpdateWindowController::notesArrived()
{
    WebFetch *done = m_notesFetch;
    m_notesFetch = nullptr;
    done->deleteLater();
    QString error = done->error();
    if (error.isEmpty())
        m_window->updateTextView()->showNotes(done->body(), &error);
    // `error` holds either the fetch's failure or the reason showNotes() gave. Both are only
    // logged, because a new version is worth presenting without its notes.
    if (!error.isEmpty())
        logLine(u"error making string from data at %1 - error %2"_s.arg(m_feed->notesUrl.toDisplayString(), error));
    presentNewVersion();
    Q_EMIT checkFinished();
}

// Needs m_feed to be set. An automatic check does not interrupt: it reveals the button, whose
// click leads to showDetails(), while a manual check opens the window at once.
void UpdateWindowController::presentNewVersion()
{
    m_window->versionTextField()->setText(m_feed->currentVersion);
    m_window->releaseDateTextField()->setText(m_feed->releaseDate);
    if (m_checkKind == Check::Automatic)
        m_newVersionButton->setVisible(true);
    else
        showDetails();
}

// ---- the window ----

void UpdateWindowController::showDetails()
{
    UpdateWindow *window = m_window;
    {
        // Otherwise a change of the box here would be written back to the defaults as if the user
        // had made it.
        const QSignalBlocker quiet(window->updateCheckCheckbox());
        window->updateCheckCheckbox()->setChecked(m_defaults.boolForKey(automaticCheckKey));
    }
    if (m_mainWindow) {
        // setParent() hides a window even when the parent is unchanged, so it is called only when
        // the parent differs.
        if (window->parentWidget() != m_mainWindow)
            window->setParent(m_mainWindow, Qt::Dialog);
        window->setWindowModality(Qt::WindowModal);
        // open() returns at once, so downloads and checks go on while the main window is blocked.
        window->open();
        return;
    }
    if (window->parentWidget())
        window->setParent(nullptr, Qt::Dialog);
    // An earlier showing over a main window may have left it window-modal.
    window->setWindowModality(Qt::NonModal);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        // A frame of 560 by 420 on an available area of 1920 by 1080 lands with its corner at
        // (680, 330).
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void UpdateWindowController::closeSheet()
{
    // When reached through rejected() the window is already hidden, and only the button below is
    // left to settle.
    if (m_window->isVisible()) {
        const QSignalBlocker quiet(m_window.data()); // rejected() would come back here
        m_window->hide();
    }
    // With automatic checks switched off the button goes as well; with them on it stays, so the
    // details can be opened again.
    if (!m_window->updateCheckCheckbox()->isChecked())
        m_newVersionButton->setVisible(false);
}

void UpdateWindowController::turnOnAutomaticUpdates()
{
    // Only the setting changes; no check is started here.
    m_defaults.setValue(automaticCheckKey, true);
    removeFromItsMenus(m_turnOnAction);
}

void UpdateWindowController::visitUpdate()
{
    const QUrl page = m_pages.urlForPath(UpdateUrls::productPagePath());
    if (!m_opener(page))
        logLine(u"could not open %1 in the browser"_s.arg(page.toString()));
}

// ---- the download ----

void UpdateWindowController::loadUpdate()
{
    if (!m_feed)
        return;
    if (isDownloading()) {
        logLine(LogLevel::Ordinary, u"update download: one is already running"_s);
        return;
    }
    const QUrl url = m_feed->downloadUrl;
    // Remembered separately because a new check may reset m_feed before the signature's address is
    // derived from this one.
    m_downloadUrl = url;
    logLine(LogLevel::Ordinary, u"downloading from %1"_s.arg(url.toDisplayString()));
    // Switched on ahead of the tests below, since each of their failures goes through
    // failDownload(), which switches it off.
    m_window->setDownloading(true);
    if (!url.isValid() || !UpdateUrls::isOnUpdateHost(url, m_pages)) {
        failDownload(u"the download is not on the update host"_s);
        return;
    }
    if (!QDir().mkpath(m_downloadsFolder)) {
        logLine(LogLevel::Ordinary, u"unable to save to %1"_s.arg(m_downloadsFolder));
        failDownload(u"the folder %1 cannot be made"_s.arg(QDir::toNativeSeparators(m_downloadsFolder)));
        return;
    }
    // The name comes from the URL alone, so downloading the same address again replaces the
    // earlier file on commit.
    m_savedPath = QDir(m_downloadsFolder).filePath(UpdateUrls::savedFileName(url));
    // Written beside its place and put there only once it is complete.
    m_download = std::make_unique<QSaveFile>(m_savedPath);
    if (!m_download->open(QIODevice::WriteOnly)) {
        logLine(LogLevel::Ordinary, u"unable to save to %1"_s.arg(m_savedPath));
        failDownload(m_download->errorString());
        return;
    }
    // The body goes into m_download as the sink, so m_download must outlive this fetch.
    m_downloadFetch = downloadFetch(url, maxDownloadBytes, &UpdateWindowController::downloadArrived, m_download.get());
}

void UpdateWindowController::downloadArrived()
{
    WebFetch *done = m_downloadFetch;
    m_downloadFetch = nullptr;
    done->deleteLater();
    if (!done->succeeded()) {
        logLine(LogLevel::Ordinary, u"update connection failed"_s);
        failDownload(done->error());
        return;
    }
    // commit() moves the finished file to m_savedPath. The error text is read before reset()
    // destroys the object that holds it.
    const bool committed = m_download->commit();
    const QString writeError = m_download->errorString();
    m_download.reset();
    if (!committed) {
        logLine(LogLevel::Ordinary, u"unable to save to %1"_s.arg(m_savedPath));
        failDownload(writeError);
        return;
    }
    // Never executable, whatever was there before.
    QFile::setPermissions(m_savedPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // The file is already under its final name but has not been opened; that waits for
    // signatureArrived(). No sink is given, as the signature is read from the fetch's body.
    m_signatureFetch = downloadFetch(UpdateUrls::signatureUrl(m_downloadUrl), maxSignatureBytes,
                                     &UpdateWindowController::signatureArrived);
}

void UpdateWindowController::signatureArrived()
{
    WebFetch *done = m_signatureFetch;
    m_signatureFetch = nullptr;
    done->deleteLater();
    m_window->setDownloading(false);
    // Stays empty only if the signature arrived and then verified; whatever text it gains is both
    // logged and shown to the user.
    QString refusal = done->error().isEmpty() ? QString() : u"no signature: %1"_s.arg(done->error());
    if (refusal.isEmpty())
        refusal = UpdateSignature::verifyFile(m_savedPath, done->body(),
                                              m_defaults.stringForKey(UpdateSignature::publicKeyKey()));
    if (!refusal.isEmpty()) {
        logLine(u"update download: %1 is kept unopened: %2"_s.arg(m_savedPath, refusal));
        alert(u"Update not opened"_s,
              u"The downloaded update could not be verified (%1), so Glowmere has not opened it. It is kept in %2."_s
                  .arg(refusal, QDir::toNativeSeparators(m_downloadsFolder)));
        // The folder is shown in place of the file, which leaves the user to decide what becomes
        // of it.
        m_opener(QUrl::fromLocalFile(m_downloadsFolder));
        Q_EMIT downloadFinished(DownloadOutcome::Kept);
        return;
    }
    // A verified file that nothing would open also counts as kept, and the application goes on
    // running.
    if (!m_opener(QUrl::fromLocalFile(m_savedPath))) {
        logLine(u"update download: %1 could not be opened"_s.arg(m_savedPath));
        m_opener(QUrl::fromLocalFile(m_downloadsFolder));
        Q_EMIT downloadFinished(DownloadOutcome::Kept);
        return;
    }
    closeSheet();
    // Deferred to the event loop, so that downloadFinished is emitted and this handler has
    // returned before the application ends. With `this` as context, the call is dropped if the
    // controller is deleted first.
    if (m_terminate)
        QTimer::singleShot(0, this, [this] { m_terminate(); });
    Q_EMIT downloadFinished(DownloadOutcome::Opened);
}

void UpdateWindowController::failDownload(const QString &reason)
{
    // Stopped before m_download is destroyed, because the fetch writes into it. Failures from
    // before the fetch began arrive here with a null pointer, which discard() ignores.
    discard(m_downloadFetch);
    m_download.reset(); // an unfinished file is never put in place
    m_window->setDownloading(false);
    alert(u"Download failed"_s, u"The new version could not be downloaded: %1"_s.arg(reason));
    Q_EMIT downloadFinished(DownloadOutcome::Failed);
}

// ---- helpers ----

WebFetch *UpdateWindowController::checkFetch(const QUrl &url, qint64 maxBytes, Done done)
{
    auto *fetch = new WebFetch(
        *m_network, url, maxBytes, [](const QUrl &to, const QUrl &) { return UpdateUrls::isAllowedUrl(to); }, nullptr,
        this);
    // Only the fetches of a check get this deadline; a large download may rightly take far longer.
    fetch->setDeadline(m_checkDeadline);
    return started(fetch, done);
}

WebFetch *UpdateWindowController::downloadFetch(const QUrl &url, qint64 maxBytes, Done done, QSaveFile *sink)
{
    // Stricter than checkFetch(): the address must also be on the feed's own host. Capturing
    // `this` is sound because the fetch is the controller's child.
    auto *fetch = new WebFetch(
        *m_network, url, maxBytes, [this](const QUrl &to, const QUrl &) { return UpdateUrls::isOnUpdateHost(to, m_pages); },
        sink, this);
    return started(fetch, done);
}

WebFetch *UpdateWindowController::started(WebFetch *fetch, Done done)
{
    // Connected before start(), so that a fetch that finishes early is still heard.
    connect(fetch, &WebFetch::finished, this, done);
    fetch->start();
    return fetch;
}

// Takes the pointer by reference so that the caller's member is cleared along with the fetch,
// which also makes a second call harmless.
void UpdateWindowController::discard(QPointer<WebFetch> &fetch)
{
    if (!fetch)
        return;
    fetch->abort();
    fetch->disconnect(this);
    fetch->deleteLater();
    fetch = nullptr;
}

void UpdateWindowController::alert(const QString &title, const QString &text)
{
    // Without a presenter the message is dropped, so callers must not rely on the user having seen
    // it.
    if (AlertPresenter *alerts = m_alerts.get())
        alerts->runModalAlert(title, text, {u"OK"_s});
}
