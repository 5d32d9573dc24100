#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QUrl>

#include <optional>

// The sunrise/sunset web service and the texts it answers with: where a request goes,
// which pair of times a "sunrisetype" asks for, and how a time of day in UTC becomes
// the local "HH:mm" the schedules use.
namespace SunTimes {

// The user-defaults keys: the last position (degrees), the day's times (local "HH:mm"),
// when the daily check last succeeded, and which pair of times is wanted.
inline const QString LatitudeKey = QStringLiteral("latitude");
inline const QString LongitudeKey = QStringLiteral("longitude");
inline const QString SunriseKey = QStringLiteral("sunrise");
inline const QString SunsetKey = QStringLiteral("sunset");
inline const QString ChecksLastPerformedKey = QStringLiteral("dailyChecksLastPerformed");
inline const QString SunriseTypeKey = QStringLiteral("sunrisetype");

// The user default naming the service's host: "host" or "host:port", served over
// HTTPS. "http://" before a loopback address (127.x.x.x or ::1) is accepted too, for a
// test server; anything else that is not a plain host is refused with a log line and
// the built-in host is used.
inline const QString HostKey = QStringLiteral("sunriseSunsetHost");
inline const QString DefaultHost = QStringLiteral("api.sunrise-sunset.org");

// GET <host>/json?lat=..&lng=.., each coordinate with six decimals and a decimal point
// whatever the locale.
QUrl requestUrl(const QString &hostSetting, double latitude, double longitude);

// Whether a request, or a redirect from `from`, may go to `url`: it carries the
// position, so HTTPS, or plain HTTP only to this computer, and never from HTTPS back
// to plain HTTP.
bool mayFetch(const QUrl &url, const QUrl &from);

// The members of the reply's "results" that hold the morning and the evening time,
// and the name the log gives the pair.
struct Kind
{
    QString morningKey;
    QString eveningKey;
    QString label;
};
// For "sunrisetype" 0 (sunrise and sunset) to 3 (astronomical twilight); nothing for
// any other value.
std::optional<Kind> kindForType(qint64 sunriseType);

// A time of day as the service writes it: "7:27:02 AM", "7:27 PM", "19:27:02" or
// "19:27". Nothing for any other text.
std::optional<QTime> timeOfDay(const QString &text);

// `utcTime` on the UTC date `utcDate`, in `zone`, as "HH:mm" (seconds dropped). The
// zone's full offset on that day applies, half and quarter hours included.
QString localTimeText(QTime utcTime, QDate utcDate, const QTimeZone &zone);

// The day's morning and evening time, local "HH:mm".
struct DayTimes
{
    QString sunrise;
    QString sunset;
    bool operator==(const DayTimes &) const = default;
};

// Reads a reply of the service: the pair of times that `kind` names, from the reply's
// "results", each on the UTC date `utcDate` made local to `zone`. Both or neither:
// nothing when the text holds no "results" record or either time is missing or cannot
// be read, and then `problem`, when given, says which, in words for the user. Any text
// is safe to hand in.
std::optional<DayTimes> readReply(const QString &text, const Kind &kind, QDate utcDate, const QTimeZone &zone,
                                  QString *problem = nullptr);

} // namespace SunTimes
