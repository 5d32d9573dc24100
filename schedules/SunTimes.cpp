/*
 * Builds the request address for the sunrise/sunset service and turns its JSON reply into two
 * local "HH:mm" texts. requestUrl settles the host through serviceBase and adds the coordinates.
 * Once a reply has come, readReply picks the two members that a Kind names, parses each with
 * timeOfDay and shifts it with localTimeText. Nothing here sends a request or keeps state; a
 * failure comes back as an empty optional.
 */
#include "schedules/SunTimes.h"

#include "engine/JsonReader.h"
#include "engine/NetworkText.h"
#include "foundation/Log.h"
#include "platform/WebFetch.h"

#include <QLocale>
#include <QUrlQuery>

#include <tuple>

using namespace Qt::StringLiterals;

namespace SunTimes {

namespace {

const QString ServicePath = u"/json"_s;
// A reply's value quoted in a message is cut to this many characters.
constexpr qsizetype MaximumShownValueLength = 40;

// The scheme and authority the setting names, or nothing when it names more (a path,
// a query, a user) or another scheme.
std::optional<QUrl> serviceBase(const QString &setting)
{
    QString text = setting.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QString scheme = u"https"_s;
    if (text.startsWith(u"http://"_s, Qt::CaseInsensitive)) {
        scheme = u"http"_s;
        text = text.mid(7);
    }
    QUrl url(scheme + u"://"_s + text, QUrl::StrictMode);
    // A lone trailing slash already counts as a path, so "localhost/" is refused where "localhost"
    // passes.
    if (!url.isValid() || url.host().isEmpty() || !url.path().isEmpty() || url.hasQuery() || url.hasFragment()
        || !url.userInfo().isEmpty())
        return std::nullopt;
    // The request carries the user's position: in the clear only to this computer.
    if (!WebFetch::isSecureOrLoopback(url))
        return std::nullopt;
    return url;
}

} // namespace

bool mayFetch(const QUrl &url, const QUrl &from)
{
    const bool downgrade = from.scheme().compare(u"https"_s, Qt::CaseInsensitive) == 0
                           && url.scheme().compare(u"https"_s, Qt::CaseInsensitive) != 0;
    return WebFetch::isSecureOrLoopback(url) && !downgrade;
}

QUrl requestUrl(const QString &hostSetting, double latitude, double longitude)
{
    std::optional<QUrl> base = serviceBase(hostSetting);
    if (!base) {
        // An empty or blank setting is the ordinary case and falls back without a log line.
        if (!hostSetting.trimmed().isEmpty())
            logLine(LogLevel::Error,
                    u"the sunrise/sunset host \"%1\" is not usable; using %2"_s.arg(hostSetting, DefaultHost));
        // DefaultHost has to pass serviceBase itself, because the result is dereferenced without
        // another test.
        base = serviceBase(DefaultHost);
    }
    QUrl url = *base;
    url.setPath(ServicePath);
    const QLocale c = QLocale::c();
    url.setQuery(u"lat=%1&lng=%2"_s.arg(c.toString(latitude, 'f', 6), c.toString(longitude, 'f', 6)));
    return url;
}

std::optional<Kind> kindForType(qint64 sunriseType)
{
    switch (sunriseType) {
    case 0:
        return Kind{u"sunrise"_s, u"sunset"_s, u"sunrise/set"_s};
    case 1:
        return Kind{u"civil_twilight_begin"_s, u"civil_twilight_end"_s, u"civil"_s};
    case 2:
        return Kind{u"nautical_twilight_begin"_s, u"nautical_twilight_end"_s, u"nautical"_s};
    case 3:
        return Kind{u"astronomical_twilight_begin"_s, u"astronomical_twilight_end"_s, u"atronomical"_s};
    default:
        return std::nullopt;
    }
}

std::optional<QTime> timeOfDay(const QString &text)
{
    const QString trimmed = text.trimmed();
    // QTime reads these formats with the C locale's "AM" and "PM", whatever the user's.
    for (const QString &format : {u"h:mm:ss AP"_s, u"h:mm AP"_s, u"H:mm:ss"_s, u"H:mm"_s}) {
        // The first format that fits wins: "7:27:02 PM" gives 19:27:02 at once, while "19:27"
        // falls through to the last.
        const QTime time = QTime::fromString(trimmed, format);
        if (time.isValid())
            return time;
    }
    return std::nullopt;
}

QString localTimeText(QTime utcTime, QDate utcDate, const QTimeZone &zone)
{
    // The date serves to pick the zone's offset and is then dropped, so a time may wrap past
    // midnight: 23:30 UTC at +02:00 gives "01:30".
    const QDateTime utc(utcDate, utcTime, QTimeZone::utc());
    return utc.toTimeZone(zone).toString(u"HH:mm"_s);
}

std::optional<DayTimes> readReply(const QString &text, const Kind &kind, QDate utcDate, const QTimeZone &zone,
                                  QString *problem)
{
    const auto fail = [problem](const QString &why) -> std::optional<DayTimes> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    const PlistValue results = dictionaryOfDictionariesFromJSON(text).value(u"results"_s);
    if (!results.isDict())
        return fail(u"the reply holds no times"_s);
    const PlistDict times = results.toDict();
    const QString morning = times.value(kind.morningKey).toString();
    const QString evening = times.value(kind.eveningKey).toString();
    logLine(LogLevel::Ordinary, u"Sunrise/set type is %1, times are %2 and %3"_s.arg(
                                    kind.label, NetworkText::escaped(morning.left(MaximumShownValueLength)),
                                    NetworkText::escaped(evening.left(MaximumShownValueLength))));
    const std::optional<QTime> morningTime = timeOfDay(morning);
    const std::optional<QTime> eveningTime = timeOfDay(evening);
    // The morning time is looked at first, so when neither can be read the problem names the
    // morning one. Empty text is reported as a missing member.
    for (const auto &[time, key, value] : {std::tuple{morningTime, kind.morningKey, morning},
                                           std::tuple{eveningTime, kind.eveningKey, evening}}) {
        if (time)
            continue;
        return fail(value.isEmpty() ? u"the reply has no \"%1\""_s.arg(key)
                                    : u"the reply's \"%1\" of \"%2\" is not a time of day"_s.arg(
                                          key, NetworkText::escaped(value.left(MaximumShownValueLength))));
    }
    // Both optionals hold a time here, since the loop returns on an empty one.
    return DayTimes{localTimeText(*morningTime, utcDate, zone), localTimeText(*eveningTime, utcDate, zone)};
}

} // namespace SunTimes
