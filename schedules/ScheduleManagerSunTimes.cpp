// Sunrise and sunset: the position, the fetch of the day's times and the daily check
// that moves the linked schedules to them.
#include "schedules/ScheduleClock.h"
#include "schedules/ScheduleManager.h"
#include "schedules/ScheduleTime.h"
#include "schedules/SunTimes.h"

#include "engine/JsonReader.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "platform/WebFetch.h"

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

// A missing or NaN accuracy counts as 0. NaN never equals itself, so two readings without an
// accuracy would otherwise always look different.
double accuracyOf(const QGeoPositionInfo &info)
{
    return info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy)
               ? orZero(info.attribute(QGeoPositionInfo::HorizontalAccuracy))
               : 0.0;
}

bool onTheGlobe(double latitude, double longitude)
{
    // The coordinates of an invalid position are NaN and fail here. The limits themselves, 90 and
    // 180 degrees, are accepted.
    return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90.0
           && std::abs(longitude) <= 180.0;
}

// A "HH:mm" text re-read as a schedule time, or nothing.
std::optional<QString> scheduleTimeFrom(const QString &text)
{
    const auto minute = ScheduleTime::minuteOfDay(text);
    if (!minute)
        return std::nullopt;
    // The minute of the day is split into hour and minute: 1110 gives 18 and 30.
    return ScheduleTime::format(*minute / 60, *minute % 60);
}

} // namespace

bool ScheduleManager::requiresLocationManager() const
{
    // One linked schedule is enough; an empty list needs no position.
    return std::any_of(m_collection.cbegin(), m_collection.cend(), [](const auto &action) {
        return action->objectForKey(ActionKeys::LinkSunriseSunset).toBool();
    });
}

void ScheduleManager::watchPositionSource(QGeoPositionInfoSource *source)
{
    // Connecting the same source again would handle each of its readings twice. Null leaves the
    // present source connected.
    if (!source || source == m_positionSource)
        return;
    if (m_positionSource)
        m_positionSource->disconnect(this);
    m_positionSource = source;
    connect(source, &QGeoPositionInfoSource::positionUpdated, this, [this](const QGeoPositionInfo &info) {
        // The new reading is kept before the handler runs, and the handler gets the one it
        // replaced for comparison.
        const QGeoPositionInfo previous = std::exchange(m_lastPosition, info);
        locationManagerDidUpdateToLocation(info, previous);
    });
    connect(source, &QGeoPositionInfoSource::errorOccurred, this, [](QGeoPositionInfoSource::Error error) {
        logLine(LogLevel::Ordinary, u"location services gave no position (error %1)"_s.arg(int(error)));
    });
}

void ScheduleManager::locationManagerDidUpdateToLocation(const QGeoPositionInfo &location,
                                                         const QGeoPositionInfo &previous)
{
    const QGeoCoordinate now = location.coordinate();
    const QGeoCoordinate before = previous.coordinate();
    if (!onTheGlobe(now.latitude(), now.longitude()))
        return;
    // A reading is dropped only when latitude, longitude and accuracy all equal the previous ones;
    // a change of accuracy alone is enough to store it again. A previous position without
    // coordinates is compared as 0, 0.
    if (now.longitude() == orZero(before.longitude()) && now.latitude() == orZero(before.latitude())
        && accuracyOf(location) == accuracyOf(previous))
        return;
    storePosition(now.latitude(), now.longitude());
    // Only the first position fetches at once; after that the daily check renews the times. No
    // callback is given, so this fetch stores the times but neither rewrites the linked schedules
    // nor stamps the check as done.
    if (!m_defaults.isStored(SunriseKey))
        fetchSunriseSunetTimes();
}

bool ScheduleManager::setManualLocation(double latitude, double longitude)
{
    if (!onTheGlobe(latitude, longitude))
        return false;
    storePosition(latitude, longitude);
    // The stamp has to go first: with one less than a day old, checkDailyTimes() would return
    // early and the times of the former place would stay.
    invalidateChecksLastPerformed();
    checkDailyTimes();
    return true;
}

void ScheduleManager::storePosition(double latitude, double longitude)
{
    logLine(LogLevel::Ordinary, u"New location: %1, %2"_s.arg(latitude, 0, 'f', 6).arg(longitude, 0, 'f', 6));
    m_defaults.setValue(LatitudeKey, latitude);
    m_defaults.setValue(LongitudeKey, longitude);
}

void ScheduleManager::invalidateChecksLastPerformed()
{
    m_defaults.removeValue(ChecksLastPerformedKey);
}

void ScheduleManager::setSunTimesTimeout(std::chrono::milliseconds timeout)
{
    // Read when a fetch starts, so a fetch already under way keeps the time-out it was given.
    m_sunTimesTimeout = timeout;
}

void ScheduleManager::fetchSunriseSunetTimes(FetchDone done)
{
    // Callers who come while a request is running only join the queue, and one answer serves them
    // all. When the fetch is skipped or no position is known, finishFetch() runs from here, so a
    // callback may be called before this method returns.
    m_fetchWaiters.append(std::move(done));
    if (m_sunTimesFetch)
        return;

    const PlistValue lastCheck = m_defaults.value(ChecksLastPerformedKey);
    logLine(LogLevel::Ordinary, u"dailyChecksLastPerformed %1"_s.arg(lastCheck.toDate().toString(Qt::ISODate)));
    const QDateTime now = m_clock->now();
    if (const QDateTime last = lastCheck.toDate(); last.isValid()) {
        // A check stamped in the future (a clock set back) does not hold the times.
        const qint64 age = last.secsTo(now);
        // An age from 0 up to just below DaySecs skips the request. A missing stamp has no valid
        // date and does not get this far.
        if (age >= 0 && age < DaySecs) {
            finishFetch(FetchOutcome::Skipped);
            return;
        }
    }
    // The offset is for the log only; storeSunTime() converts with the time zone itself. Dividing
    // by 3600.0 keeps part hours: 19800 seconds are logged as 5.5.
    const int offsetSecs = m_clock->timeZone().offsetFromUtc(now);
    logLine(LogLevel::Ordinary, u"offset is %1 hour"_s.arg(offsetSecs / 3600.0));

    const double latitude = m_defaults.doubleForKey(LatitudeKey);
    const double longitude = m_defaults.doubleForKey(LongitudeKey);
    if (m_defaults.value(LongitudeKey).isNull() || latitude == 0.0 || longitude == 0.0) {
        logLine(LogLevel::Ordinary, u"we have been unable to obtain location data."_s);
        finishFetch(FetchOutcome::Failed);
        return;
    }
    const QUrl url = requestUrl(m_defaults.stringForKey(HostKey), latitude, longitude);
    const QString request = url.toString();
    logLine(LogLevel::Ordinary, u"calling url: %1"_s.arg(request));
    // Made at the first request and used again for later ones; as a child of this object it is
    // deleted with it.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    m_sunTimesFetch = new WebFetch(*m_network, url, maximumJsonTextLength, &SunTimes::mayFetch, nullptr, this);
    // A slow trickle counts as silence: the whole answer is due within the time-out.
    m_sunTimesFetch->setTimeout(m_sunTimesTimeout);
    m_sunTimesFetch->setDeadline(m_sunTimesTimeout);
    // Connected before start(), so that no end of the fetch can be missed. The request text is
    // captured for the log lines.
    connect(m_sunTimesFetch, &WebFetch::finished, this, [this, request] { sunTimesArrived(request); });
    m_sunTimesFetch->start();
}

bool ScheduleManager::isFetchingSunTimes() const
{
    return !m_sunTimesFetch.isNull();
}

void ScheduleManager::sunTimesArrived(const QString &request)
{
    // Cleared before the waiters are called, so that one of them can start a new fetch. The object
    // is still emitting its signal here, hence deleteLater() and not delete; its body and error
    // stay readable until then.
    WebFetch *done = std::exchange(m_sunTimesFetch, nullptr);
    done->deleteLater();
    if (!done->succeeded()) {
        logLine(LogLevel::Error, u"unable to obtain data from %1, error is %2"_s.arg(request, done->error()));
        finishFetch(FetchOutcome::Failed);
        return;
    }
    const QString body = QString::fromUtf8(done->body());
    const PlistValue results = dictionaryOfDictionariesFromJSON(body).value(u"results"_s);
    if (!results.isDict()) {
        logLine(LogLevel::Error, u"the answer from %1 holds no times"_s.arg(request));
        finishFetch(FetchOutcome::Failed);
        return;
    }
    const PlistDict times = results.toDict();
    // The stored type chooses which pair of times in the answer counts as sunrise and sunset. An
    // unknown type ends as Failed below, and the times stored earlier stay.
    const auto kind = kindForType(m_defaults.integerForKey(SunriseTypeKey));
    const QString morning = kind ? times.value(kind->morningKey).toString() : QString();
    const QString evening = kind ? times.value(kind->eveningKey).toString() : QString();
    logLine(LogLevel::Ordinary, u"Sunrise/set type is %1, times are %2 and %3"_s.arg(
                                    kind ? kind->label : u"unknown"_s, morning, evening));
    if (!kind) {
        finishFetch(FetchOutcome::Failed);
        return;
    }
    // Two separate calls, not one joined by &&, so that a readable evening is stored even when the
    // morning fails. The outcome is Stored only when both succeeded.
    const bool morningStored = storeSunTime(morning, SunriseKey);
    const bool eveningStored = storeSunTime(evening, SunsetKey);
    logLine(LogLevel::Ordinary,
            u"sunrise:%1, sunset:%2"_s.arg(m_defaults.stringForKey(SunriseKey), m_defaults.stringForKey(SunsetKey)));
    finishFetch(morningStored && eveningStored ? FetchOutcome::Stored : FetchOutcome::Failed);
}

bool ScheduleManager::storeSunTime(const QString &utcText, const QString &key)
{
    // On either failure the value stored before under this key stays as it was.
    if (utcText.isEmpty())
        return false;
    const auto time = timeOfDay(utcText);
    if (!time) {
        logLine(LogLevel::Error, u"the time \"%1\" for %2 could not be read"_s.arg(utcText, key));
        return false;
    }
    // The conversion needs a date as well as a time, because the zone's offset from UTC can change
    // with daylight-saving time.
    const QDate utcToday = m_clock->now().toUTC().date();
    m_defaults.setValue(key, localTimeText(*time, utcToday, m_clock->timeZone()));
    return true;
}

void ScheduleManager::finishFetch(FetchOutcome outcome)
{
    // The queue is emptied before any callback runs: a callback that fetches again then adds to a
    // fresh list and not to the one being walked. The signal comes last, when the waiters have
    // done their work.
    const QList<FetchDone> waiters = std::exchange(m_fetchWaiters, {});
    for (const FetchDone &done : waiters) {
        if (done)
            done(outcome);
    }
    Q_EMIT sunTimesFetchFinished(outcome);
}

void ScheduleManager::adjustTimes()
{
    // Starting a running timer begins its interval anew, so repeated calls would keep putting the
    // check off.
    if (!m_dailyTimer.isActive())
        m_dailyTimer.start();
}

void ScheduleManager::checkDailyTimes()
{
    logLine(LogLevel::Packet, u"inside while loop D"_s);
    QDateTime last = m_defaults.value(ChecksLastPerformedKey).toDate();
    // With no valid stamp a date long past stands in, which makes the check due.
    if (!last.isValid())
        last = QDateTime(QDate(1977, 1, 1), QTime(0, 0), QTimeZone::utc());
    const qint64 age = last.secsTo(m_clock->now());
    // A stamp one hour old ends the check here; one that lies in the future gives a negative age
    // and does not. Both coordinates must be stored, or there is nothing to ask for.
    if ((age >= 0 && age <= DaySecs) || !m_defaults.isStored(LatitudeKey) || !m_defaults.isStored(LongitudeKey))
        return;
    logLine(LogLevel::Ordinary, u"adjusting times"_s);
    fetchSunriseSunetTimes([this](FetchOutcome outcome) {
        if (outcome != FetchOutcome::Stored)
            return;
        rewriteLinkedSchedules();
        // Stamped only after both times were stored and the schedules rewritten. A failed fetch
        // leaves the old stamp, so the next check tries again.
        m_defaults.setValue(ChecksLastPerformedKey, m_clock->now());
    });
}

void ScheduleManager::rewriteLinkedSchedules()
{
    // A stored text that cannot be read gives nothing, and the linked schedules then keep their
    // present time on that side.
    const std::optional<QString> sunrise = scheduleTimeFrom(m_defaults.stringForKey(SunriseKey));
    const std::optional<QString> sunset = scheduleTimeFrom(m_defaults.stringForKey(SunsetKey));
    bool rewritten = false;
    for (const auto &action : std::as_const(m_collection)) {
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
    // Without a linked schedule there is nothing to save or to announce.
    if (!rewritten)
        return;
    // Stored at once, so that a restart within the day keeps the new times.
    saveActions();
    actionsEdited();
}
