/*
 * Keeps the stored sunrise and sunset current and moves the linked schedules to them. Positions,
 * from the source or the user, go into the user defaults; the hourly timer, the launch check and a
 * manual position run checkDailyTimes, which decides whether new times are due and asks for a
 * fetch. The answer comes later to sunTimesArrived, and a stored, skipped or failed fetch ends in
 * finishFetch, which runs the waiting callbacks. The daily check's callback rewrites the schedules
 * and only then stamps the check, so a failed fetch leaves it due.
 */
#include "schedules/SunTimesKeeper.h"

#include "engine/JsonReader.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "platform/WebFetch.h"
#include "schedules/ScheduleClock.h"
#include "schedules/ScheduleList.h"
#include "schedules/ScheduleTime.h"
#include "schedules/SunTimes.h"

#include <QGeoPositionInfoSource>
#include <QNetworkAccessManager>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;
using namespace SunTimes;

namespace {

// A reading of a position, 0 where the position has none.
double orZero(double value)
{
    return std::isnan(value) ? 0.0 : value;
}

double accuracyOf(const QGeoPositionInfo &info)
{
    // A missing accuracy reads as 0, so two reports without one compare equal; NaN would differ
    // even from itself.
    return info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy)
               ? orZero(info.attribute(QGeoPositionInfo::HorizontalAccuracy))
               : 0.0;
}

bool onTheGlobe(double latitude, double longitude)
{
    return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90.0
           && std::abs(longitude) <= 180.0;
}

// A "HH:mm" text re-read as a schedule time, or nothing.
std::optional<QString> scheduleTimeFrom(const QString &text)
{
    const auto minute = ScheduleTime::minuteOfDay(text);
    if (!minute)
        return std::nullopt;
    // Minute 1170 splits into hour 19 and minute 30.
    return ScheduleTime::format(*minute / 60, *minute % 60);
}

} // namespace

SunTimesKeeper::SunTimesKeeper(ScheduleList &list, UserDefaults &defaults, const ScheduleClock &clock,
                               QObject *parent)
    : QObject(parent)
    , m_list(list)
    , m_defaults(defaults)
    , m_clock(&clock)
    , m_sunTimesTimeout(WebFetch::DefaultTimeout)
{
    // The daily check needs no precision; a coarse hourly timer lets the system batch it.
    m_dailyTimer.setInterval(DailyCheckInterval);
    // The timer is only set up here; it stays idle until adjustTimes starts it.
    connect(&m_dailyTimer, &QTimer::timeout, this, &SunTimesKeeper::checkDailyTimes);
}

SunTimesKeeper::~SunTimesKeeper() = default;

bool SunTimesKeeper::requiresLocationManager() const
{
    const ScheduleList::ActionList &list = m_list.collection();
    return std::any_of(list.cbegin(), list.cend(), [](const auto &action) {
        return action->objectForKey(ActionKeys::LinkSunriseSunset).toBool();
    });
}

void SunTimesKeeper::watchPositionSource(QGeoPositionInfoSource *source)
{
    // A null source leaves the present one watched, and the same source given twice is not
    // connected twice, which would handle each report double.
    if (!source || source == m_positionSource)
        return;
    // Only the connections to this keeper are cut; the source is not owned and may serve others.
    if (m_positionSource)
        m_positionSource->disconnect(this);
    m_positionSource = source;
    connect(source, &QGeoPositionInfoSource::positionUpdated, this, [this](const QGeoPositionInfo &info) {
        // The report is remembered before it is judged, so `previous` is the last one reported
        // even if that was turned away.
        const QGeoPositionInfo previous = std::exchange(m_lastPosition, info);
        locationManagerDidUpdateToLocation(info, previous);
    });
    connect(source, &QGeoPositionInfoSource::errorOccurred, this, [](QGeoPositionInfoSource::Error error) {
        logLine(LogLevel::Ordinary, u"location services gave no position (error %1)"_s.arg(int(error)));
    });
}

void SunTimesKeeper::locationManagerDidUpdateToLocation(const QGeoPositionInfo &location,
                                                         const QGeoPositionInfo &previous)
{
    const QGeoCoordinate now = location.coordinate();
    const QGeoCoordinate before = previous.coordinate();
    // An invalid coordinate holds NaN and is turned away here.
    if (!onTheGlobe(now.latitude(), now.longitude()))
        return;
    // An exact repeat is dropped. An invalid `previous` reads as 0, 0 with accuracy 0, so a first
    // report normally differs from it. A change of accuracy alone still stores the position.
    if (now.longitude() == orZero(before.longitude()) && now.latitude() == orZero(before.latitude())
        && accuracyOf(location) == accuracyOf(previous))
        return;
    storePosition(now.latitude(), now.longitude());
    // Later positions wait for the daily check. This call hands in no callback, so by itself it
    // stores the times without rewriting schedules or stamping the check.
    if (!m_defaults.isStored(SunriseKey))
        fetchSunriseSunetTimes();
}

bool SunTimesKeeper::setManualLocation(double latitude, double longitude)
{
    if (!onTheGlobe(latitude, longitude))
        return false;
    storePosition(latitude, longitude);
    // The position is stored first because the check reads it from the defaults, and the stamp is
    // dropped because one less than a day old would end the check early.
    invalidateChecksLastPerformed();
    checkDailyTimes();
    return true;
}

void SunTimesKeeper::storePosition(double latitude, double longitude)
{
    logLine(LogLevel::Ordinary, u"New location: %1, %2"_s.arg(latitude, 0, 'f', 6).arg(longitude, 0, 'f', 6));
    m_defaults.setValue(LatitudeKey, latitude);
    m_defaults.setValue(LongitudeKey, longitude);
}

void SunTimesKeeper::invalidateChecksLastPerformed()
{
    m_defaults.removeValue(ChecksLastPerformedKey);
}

void SunTimesKeeper::setSunTimesTimeout(std::chrono::milliseconds timeout)
{
    // Read when a fetch is set up, so one already under way keeps its old limit.
    m_sunTimesTimeout = timeout;
}

void SunTimesKeeper::fetchSunriseSunetTimes(FetchDone done)
{
    // Queued before the test for a running fetch, so that a caller who joins one is answered too.
    // An empty callback is queued as well and passed over in finishFetch.
    m_fetchWaiters.append(std::move(done));
    if (m_sunTimesFetch)
        return;

    const PlistValue lastCheck = m_defaults.value(ChecksLastPerformedKey);
    logLine(LogLevel::Ordinary, u"dailyChecksLastPerformed %1"_s.arg(lastCheck.toDate().toString(Qt::ISODate)));
    const QDateTime now = m_clock->now();
    if (const QDateTime last = lastCheck.toDate(); last.isValid()) {
        // A check stamped in the future (a clock set back) does not hold the times.
        const qint64 age = last.secsTo(now);
        // Exactly DaySecs is old enough here but not yet in checkDailyTimes, so an age of 86401
        // that passes there passes here as well.
        if (age >= 0 && age < DaySecs) {
            finishFetch(FetchOutcome::Skipped);
            return;
        }
    }
    // Used for the log only; readReply converts with the zone itself.
    const int offsetSecs = m_clock->timeZone().offsetFromUtc(now);
    logLine(LogLevel::Ordinary, u"offset is %1 hour"_s.arg(offsetSecs / 3600.0));

    const double latitude = m_defaults.doubleForKey(LatitudeKey);
    const double longitude = m_defaults.doubleForKey(LongitudeKey);
    if (m_defaults.value(LongitudeKey).isNull() || latitude == 0.0 || longitude == 0.0) {
        logLine(LogLevel::Ordinary, u"we have been unable to obtain location data."_s);
        // False leaves the hourly timer as it is and records no retry time, since another try
        // needs a position first.
        fetchFailed(u"no position is known (location services have given none)"_s, false);
        return;
    }
    const QUrl url = requestUrl(m_defaults.stringForKey(HostKey), latitude, longitude);
    const QString request = url.toString();
    logLine(LogLevel::Ordinary, u"calling url: %1"_s.arg(request));
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    m_sunTimesFetch = new WebFetch(*m_network, url, maximumJsonTextLength, &SunTimes::mayFetch, nullptr, this);
    // A slow trickle counts as silence: the whole answer is due within the time-out.
    m_sunTimesFetch->setTimeout(m_sunTimesTimeout);
    m_sunTimesFetch->setDeadline(m_sunTimesTimeout);
    // Connected before the start, so that an early end is not missed. The address is captured by
    // value because the local is gone when the answer comes.
    connect(m_sunTimesFetch, &WebFetch::finished, this, [this, request] { sunTimesArrived(request); });
    m_sunTimesFetch->start();
}

bool SunTimesKeeper::isFetchingSunTimes() const
{
    return !m_sunTimesFetch.isNull();
}

void SunTimesKeeper::sunTimesArrived(const QString &request)
{
    // Cleared first, so that a callback run from finishFetch can start a new fetch. The object is
    // still emitting its signal, hence deleteLater; it stays readable for the rest of this method.
    WebFetch *done = std::exchange(m_sunTimesFetch, nullptr);
    done->deleteLater();
    if (!done->succeeded()) {
        logLine(LogLevel::Error, u"unable to obtain data from %1, error is %2"_s.arg(request, done->error()));
        fetchFailed(u"the sunrise/sunset service gave no answer (%1)"_s.arg(done->error()), true);
        return;
    }
    // Read when the reply comes, not when it was asked for: the request does not carry the type,
    // so a setting changed meanwhile already applies.
    const qint64 type = m_defaults.integerForKey(SunriseTypeKey);
    const std::optional<Kind> kind = kindForType(type);
    if (!kind) {
        logLine(LogLevel::Error, u"\"sunrisetype\" %1 names no pair of times"_s.arg(type));
        fetchFailed(u"the \"sunrisetype\" setting %1 names no pair of times"_s.arg(type), true);
        return;
    }
    // Both times or neither: a reply read by halves would leave the day's pair mismatched.
    QString problem;
    // The reply's times are in UTC and so need the UTC date: at 01:00 in a zone at +02:00 that is
    // still the day before.
    const std::optional<DayTimes> times = readReply(QString::fromUtf8(done->body()), *kind,
                                                    m_clock->now().toUTC().date(), m_clock->timeZone(), &problem);
    if (!times) {
        logLine(LogLevel::Error, u"the answer from %1 was not used: %2"_s.arg(request, problem));
        fetchFailed(problem, true);
        return;
    }
    PlistDict stored;
    stored.insert(SunriseKey, times->sunrise);
    stored.insert(SunsetKey, times->sunset);
    // Both times go in with one call, and a refused write ends as a failure, so no schedule is
    // rewritten from it.
    if (!m_defaults.setValues(stored)) {
        fetchFailed(u"the times could not be stored"_s, true);
        return;
    }
    logLine(LogLevel::Ordinary, u"sunrise:%1, sunset:%2"_s.arg(times->sunrise, times->sunset));
    m_sunTimesFailure.reset();
    finishFetch(FetchOutcome::Stored);
}

void SunTimesKeeper::fetchFailed(const QString &reason, bool retried)
{
    // Tried again at the next hourly check, which a failure starts if nothing has yet.
    std::optional<QDateTime> retryAt;
    if (retried) {
        // Started before its remaining time is read: an idle QTimer reports -1, which would put
        // the retry in the past.
        adjustTimes();
        retryAt = m_clock->now().addMSecs(m_dailyTimer.remainingTime());
    }
    // Recorded before finishFetch, so that callbacks and listeners already find the reason.
    m_sunTimesFailure = SunTimesFailure{m_clock->now(), reason, retryAt};
    finishFetch(FetchOutcome::Failed);
}

void SunTimesKeeper::finishFetch(FetchOutcome outcome)
{
    // The list is emptied before the callbacks run, so one that asks for another fetch joins a
    // fresh list and is not answered with this outcome.
    const QList<FetchDone> waiters = std::exchange(m_fetchWaiters, {});
    for (const FetchDone &done : waiters) {
        if (done)
            done(outcome);
    }
    Q_EMIT sunTimesFetchFinished(outcome);
}

void SunTimesKeeper::checkSunTimesAtLaunch()
{
    // A schedule that follows the sun needs the day's times from the start, not from
    // the first hourly check.
    if (!requiresLocationManager())
        return;
    // A recent stamp would hold the check back although a time is missing, so it is dropped.
    if (!m_defaults.isStored(SunriseKey) || !m_defaults.isStored(SunsetKey))
        invalidateChecksLastPerformed();
    checkDailyTimes();
}

void SunTimesKeeper::adjustTimes()
{
    // Starting a running QTimer begins its hour again, so repeated calls would keep putting the
    // check off.
    if (!m_dailyTimer.isActive())
        m_dailyTimer.start();
}

void SunTimesKeeper::checkDailyTimes()
{
    logLine(LogLevel::Packet, u"inside while loop D"_s);
    QDateTime last = m_defaults.value(ChecksLastPerformedKey).toDate();
    // Without a stamp this stands for a check long past, which makes the age exceed a day.
    if (!last.isValid())
        last = QDateTime(QDate(1977, 1, 1), QTime(0, 0), QTimeZone::utc());
    const qint64 age = last.secsTo(m_clock->now());
    // A negative age, from a stamp ahead of the clock, does not hold the check back.
    if ((age >= 0 && age <= DaySecs) || !m_defaults.isStored(LatitudeKey) || !m_defaults.isStored(LongitudeKey))
        return;
    logLine(LogLevel::Ordinary, u"adjusting times"_s);
    fetchSunriseSunetTimes([this](FetchOutcome outcome) {
        if (outcome != FetchOutcome::Stored)
            return;
        rewriteLinkedSchedules();
        // The stamp is written here alone, after the rewrite, so times stored by a fetch outside
        // the check do not hold off the next rewrite.
        m_defaults.setValue(ChecksLastPerformedKey, m_clock->now());
    });
}

void SunTimesKeeper::rewriteLinkedSchedules()
{
    // Each time is parsed on its own; one that cannot be read leaves that side of the schedules as
    // it was. With "07:27" and "19:30", linked schedules go off at 07:27 and on at 19:30.
    const std::optional<QString> sunrise = scheduleTimeFrom(m_defaults.stringForKey(SunriseKey));
    const std::optional<QString> sunset = scheduleTimeFrom(m_defaults.stringForKey(SunsetKey));
    bool rewritten = false;
    for (const auto &action : m_list.collection()) {
        if (!action->objectForKey(ActionKeys::LinkSunriseSunset).toBool())
            continue;
        // Whichever way the editor filled them, a linked schedule is on from sunset and
        // off from sunrise.
        if (sunrise)
            action->setObjectForKey(*sunrise, ActionKeys::OffTime);
        if (sunset)
            action->setObjectForKey(*sunset, ActionKeys::OnTime);
        rewritten = true;
    }
    // Without a linked schedule nothing is saved and the list announces no edit.
    if (!rewritten)
        return;
    // Stored at once, so that a restart within the day keeps the new times.
    m_list.saveActions();
    m_list.actionsEdited();
}
