#pragma once

#include <QDateTime>
#include <QGeoPositionInfo>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class QGeoPositionInfoSource;
class QNetworkAccessManager;
class ScheduleClock;
class ScheduleList;
class UserDefaults;
class WebFetch;

// The day's sunrise and sunset for the schedules that follow the sun: the last
// reported position under "latitude" and "longitude", the times (local "HH:mm") under
// "sunrise" and "sunset", fetched from the sunrise/sunset web service without
// blocking. An hourly check fetches them anew at most once a day and moves every
// linked schedule of the list to them; "dailyChecksLastPerformed" records the last
// check that succeeded, so a failed one is tried again the next hour. Main thread only.
class SunTimesKeeper final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SunTimesKeeper)

public:
    enum class FetchOutcome {
        Stored,  // both times were read from a reply and stored
        Skipped, // the stored times are less than a day old and stand
        Failed,  // no position, no reply, or a reply without both times
    };
    Q_ENUM(FetchOutcome)
    using FetchDone = std::function<void(FetchOutcome)>;

    static constexpr std::chrono::hours DailyCheckInterval{1};
    static constexpr qint64 DaySecs = 86400;

    // `list`, `defaults` and `clock` must outlive the keeper.
    SunTimesKeeper(ScheduleList &list, UserDefaults &defaults, const ScheduleClock &clock,
                   QObject *parent = nullptr);
    ~SunTimesKeeper() override;

    void setClock(const ScheduleClock &clock) { m_clock = &clock; }
    const ScheduleClock &clock() const { return *m_clock; }

    // Whether a schedule of the list, enabled or not, follows sunrise and sunset, so
    // that the position is needed.
    bool requiresLocationManager() const;
    // At start: when a schedule follows the sun and the day's times are missing or more
    // than a day old, fetches them.
    void checkSunTimesAtLaunch();

    // Positions are taken from `source` (not owned) as it reports them.
    void watchPositionSource(QGeoPositionInfoSource *source);
    // A reported position; `previous` is the one reported before it, invalid for none.
    void locationManagerDidUpdateToLocation(const QGeoPositionInfo &location, const QGeoPositionInfo &previous);
    // A position the user entered, for computers where location services give none. It
    // is stored as a reported one would be, and the daily check runs at once with it.
    // False, with nothing stored, for coordinates off the globe.
    bool setManualLocation(double latitude, double longitude);

    // Fetches the day's times for the stored position and stores them; `done`, when
    // given, hears how it ended, on the main thread, possibly before this returns. A
    // fetch asked for while one is under way ends with it.
    void fetchSunriseSunetTimes(FetchDone done = {});
    bool isFetchingSunTimes() const;
    // Starts the hourly check (the first an hour from now); later calls do nothing.
    void adjustTimes();
    bool isAdjustingTimes() const { return m_dailyTimer.isActive(); }
    // One hourly check: once "dailyChecksLastPerformed" is more than a day old and a
    // position is stored, fetches the times; when that succeeds, every linked schedule is
    // switched on at sunset and off at sunrise, the list is stored and re-aimed, and the
    // check's date is stored.
    void checkDailyTimes();
    // Forgets when the daily check last succeeded, so that the next check and fetch run.
    void invalidateChecksLastPerformed();
    // The longest a fetch may take before it counts as failed.
    void setSunTimesTimeout(std::chrono::milliseconds timeout);

    // Why the last fetch of the times failed, when, and when the hourly check tries
    // again (nothing while no position is known); nothing once a fetch stored them.
    struct SunTimesFailure
    {
        QDateTime at;
        QString reason;
        std::optional<QDateTime> retryAt;
    };
    const std::optional<SunTimesFailure> &sunTimesFailure() const { return m_sunTimesFailure; }

Q_SIGNALS:
    // A fetch of the times ended, after whatever waited on it (a daily rewrite) ran.
    void sunTimesFetchFinished(SunTimesKeeper::FetchOutcome outcome);

private:
    void storePosition(double latitude, double longitude);
    // A fetch failed for `reason`; when `retried`, the hourly check tries again.
    void fetchFailed(const QString &reason, bool retried);
    void finishFetch(FetchOutcome outcome);
    void sunTimesArrived(const QString &request);
    void rewriteLinkedSchedules();

    ScheduleList &m_list;
    UserDefaults &m_defaults;
    const ScheduleClock *m_clock;
    QPointer<QGeoPositionInfoSource> m_positionSource;
    QGeoPositionInfo m_lastPosition;
    QNetworkAccessManager *m_network = nullptr; // made at the first fetch
    QPointer<WebFetch> m_sunTimesFetch;
    std::chrono::milliseconds m_sunTimesTimeout;
    QList<FetchDone> m_fetchWaiters;
    std::optional<SunTimesFailure> m_sunTimesFailure;
    QTimer m_dailyTimer;
};
