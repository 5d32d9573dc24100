#pragma once

#include "colour/WindowAlerts.h"
#include "foundation/PlistValue.h"
#include "platform/WebFetch.h"
#include "update/UpdateFeed.h"
#include "update/UpdateWindow.h"
#include "update/WebPages.h"

#include <QObject>
#include <QPointer>
#include <QPushButton>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QNetworkAccessManager;
class QSaveFile;
class QWidget;
class UserDefaults;

// The update checker. A check reads the update feed on the maker's web host; when it
// names a newer version the update window is filled with the version, the release date
// and the release notes. The check at launch (when "automaticUpdateCheck" is on) only
// shows the new-version button; a check from the menu shows the window, or says that
// no update is available.
//
// From the window the user downloads the new version into downloadsFolder(), from the
// feed's own host only, every redirect of the file and of its signature included. The
// file is never run by Glowmere: it is opened with the desktop's own handler only when
// its detached signature verifies against the "updateSigningKey" setting (see
// UpdateSignature), after which Glowmere quits; otherwise it is kept and its folder
// shown.
//
// Every fetch is asynchronous; checkFinished() and downloadFinished() tell when one is
// over. The feed and the notes must each arrive whole within the check's deadline.
class UpdateWindowController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateWindowController)

public:
    enum class Check { Automatic, Manual };
    enum class DownloadOutcome { Failed, Kept, Opened };
    using Opener = WebPages::Opener;
    using Terminate = std::function<void()>;

    // Checks for a new version at launch when set.
    inline static const QString automaticCheckKey = QStringLiteral("automaticUpdateCheck");
    // The update checker's one registered default, "automaticUpdateCheck" = YES, and its
    // registration.
    static PlistDict updateCheckDefaults();
    static void registerUpdateCheckDefaults(UserDefaults &defaults);

    // The largest download accepted.
    static constexpr qint64 maxDownloadBytes = 512LL * 1024 * 1024;

    // Registers "automaticUpdateCheck" (and a built-in signing key, when the build has
    // one). `pages` gives the maker's host and opens the product page.
    UpdateWindowController(UserDefaults &defaults, WebPages &pages, QObject *parent = nullptr);
    ~UpdateWindowController() override;

    // <data folder>/Glowmere/Downloads ($XDG_DATA_HOME moves it).
    static QString defaultDownloadsFolder();
    QString downloadsFolder() const { return m_downloadsFolder; }
    void setDownloadsFolder(const QString &folder) { m_downloadsFolder = folder; }

    // The window the update window attaches to, window-modal; without one it is a
    // window of its own.
    void setMainWindow(QWidget *window);
    // Alerts go to message boxes over the main window unless a test gives its own.
    void setAlertPresenter(WeakDelegate<AlertPresenter> alerts) { m_alerts.setPresenter(alerts); }
    // Opens a downloaded file or its folder; QDesktopServices::openUrl unless replaced.
    void setOpener(Opener opener);
    // Asked on the next turn of the event loop after an update was opened.
    void setTerminate(Terminate terminate) { m_terminate = std::move(terminate); }
    // The version the feed is compared with; the application's own unless replaced.
    void setThisVersion(const QString &version) { m_thisVersion = version; }
    // How long the feed, and then the release notes, may each take to arrive whole.
    void setCheckDeadline(std::chrono::milliseconds deadline) { m_checkDeadline = deadline; }

    // The check at launch.
    void awakeFromNib();
    void checkForUpdates(Check kind);
    void showDetails();
    void closeSheet();
    void turnOnAutomaticUpdates();
    void visitUpdate();
    // Starts the download of the feed's file, when the last check read a feed and no
    // download is running.
    void loadUpdate();
    bool currentVersionIsHigherThanThisVersion(const QString &version) const;

    QAction *checkForUpdatesMenuItem() const { return m_checkAction; }
    QAction *turnOnAutoUpdatesMenuItem() const { return m_turnOnAction; }
    // The button that opens the update window: shown when the launch check finds a
    // newer version, hidden again by a check that finds none or fails. Its owner places
    // it.
    QPushButton *newVersionButton() const { return m_newVersionButton; }
    UpdateWindow *updateWindow() const { return m_window; }
    const std::optional<UpdateFeed> &currentVersionDictionary() const { return m_feed; }
    bool isDownloading() const;

Q_SIGNALS:
    void checkFinished();
    void downloadFinished(UpdateWindowController::DownloadOutcome outcome);

private:
    void feedArrived();
    void notesArrived();
    void presentNewVersion();
    void downloadArrived();
    void signatureArrived();
    void failDownload(const QString &reason);
    void alert(const QString &title, const QString &text);
    void discard(QPointer<WebFetch> &fetch);
    using Done = void (UpdateWindowController::*)();
    // The feed and its notes: any address the update check allows, each fetch within
    // the check's deadline.
    WebFetch *checkFetch(const QUrl &url, qint64 maxBytes, Done done);
    // A download and its signature: only the feed's own host, on every hop.
    WebFetch *downloadFetch(const QUrl &url, qint64 maxBytes, Done done, QSaveFile *sink = nullptr);
    WebFetch *started(WebFetch *fetch, Done done);

    UserDefaults &m_defaults;
    WebPages &m_pages;
    QNetworkAccessManager *m_network;
    QPointer<UpdateWindow> m_window;
    QPointer<QWidget> m_mainWindow;
    WindowAlerts m_alerts;
    Opener m_opener;
    Terminate m_terminate;
    QString m_thisVersion;
    std::chrono::milliseconds m_checkDeadline = WebFetch::DefaultTimeout;
    QString m_downloadsFolder;
    QAction *m_checkAction;
    QAction *m_turnOnAction;
    QPointer<QPushButton> m_newVersionButton;

    std::optional<UpdateFeed> m_feed;
    Check m_checkKind = Check::Automatic;
    QPointer<WebFetch> m_feedFetch;
    QPointer<WebFetch> m_notesFetch;
    QPointer<WebFetch> m_downloadFetch;
    QPointer<WebFetch> m_signatureFetch;
    std::unique_ptr<QSaveFile> m_download;
    QUrl m_downloadUrl;
    QString m_savedPath;
};
