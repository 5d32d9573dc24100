#pragma once

#include "foundation/PlistValue.h"
#include "schedules/ScheduleRandom.h"

#include <QDate>
#include <QString>

#include <array>
#include <optional>

class UserDefaults;

// The keys of a schedule record.
namespace ActionKeys {
inline const QString Name = QStringLiteral("name");
inline const QString Lamp = QStringLiteral("lamp");
inline const QString LampID = QStringLiteral("lampid");
inline const QString Group = QStringLiteral("group");
inline const QString Preset = QStringLiteral("preset");
inline const QString Enabled = QStringLiteral("enabled");
inline const QString OnTime = QStringLiteral("ontime");
inline const QString OffTime = QStringLiteral("offtime");
inline const QString LinkSunriseSunset = QStringLiteral("linksunrisesunset");
inline const QString Brightness = QStringLiteral("brightness");
inline const QString Saturation = QStringLiteral("saturation");
inline const QString Colour = QStringLiteral("colour");
inline const QString Warmth = QStringLiteral("warmth");
inline const QString Vary = QStringLiteral("vary");
inline const QString ColourBrightness = QStringLiteral("colourbrightness");
inline const QString Kind = QStringLiteral("action");
inline const QString EffectID = QStringLiteral("effectID");
inline const QString RandomisedOnTime = QStringLiteral("randomisedontime");
inline const QString RandomisedOffTime = QStringLiteral("randomisedofftime");
inline const QString BridgeID = QStringLiteral("bridgeID");
// Read-only: the time to use for one firing, freshly varied when "vary" is on.
inline const QString VariedOnTime = QStringLiteral("rontime");
inline const QString VariedOffTime = QStringLiteral("rofftime");
// The weekday flags, Monday first.
inline const std::array<QString, 7> Weekdays{QStringLiteral("mon"), QStringLiteral("tue"), QStringLiteral("wed"),
                                             QStringLiteral("thu"), QStringLiteral("fri"), QStringLiteral("sat"),
                                             QStringLiteral("sun")};
} // namespace ActionKeys

// The user-defaults key of the stored schedule list.
inline const QString ScheduleListKey = QStringLiteral("Orbisan actions");

// One schedule: a record of property-list values, stored and exported as it is. Every
// reader goes through objectForKey(), which answers the varied and drawn times.
class Action final
{
    Q_DISABLE_COPY_MOVE(Action)

public:
    // The two times of a schedule.
    enum class Part { Start, End };

    // A new schedule with the initial values. `defaults` holds the effects the effect
    // look-ups read; it must outlive the schedule.
    explicit Action(const UserDefaults &defaults, ScheduleRandom random = sharedScheduleRandom());
    // A schedule holding a copy of a stored record, exactly its keys.
    Action(const PlistDict &record, const UserDefaults &defaults, ScheduleRandom random = sharedScheduleRandom());

    // The record itself: changes through it are the schedule's.
    PlistDict getDictionary() const { return m_dictionary; }
    // The one-line description of the schedule list.
    QString getDescription() const;

    // The "effectID" of the first stored effect named `name`, and the reverse.
    std::optional<QString> effectIDFromName(const QString &name) const;
    std::optional<QString> effectNameFromID(const QString &effectID) const;
    static std::optional<QString> effectIDFromName(const UserDefaults &defaults, const QString &name);
    static std::optional<QString> effectNameFromID(const UserDefaults &defaults, const QString &effectID);

    // A null value is ignored: the key keeps what it held.
    void setObjectForKey(const PlistValue &value, const QString &key);
    PlistValue getScheduleIDArray() const;
    // The record's value, except: "rontime"/"rofftime" give the time for this firing
    // (a new draw on each read while "vary" is on), and "randomisedontime"/
    // "randomisedofftime" fall back to "ontime"/"offtime" before the first draw.
    PlistValue objectForKey(const QString &key) const;
    // Stores fresh draws under "randomisedontime" and "randomisedofftime".
    void randomiseTimes();
    bool isEnabled() const;
    void setEnabled(bool enabled);

    // "action" read as an integer: an ActionKind, or another value that is never timed.
    int kind() const;
    // The minute of the day of the time the scheduler uses for `part`: the current
    // draw while "vary" is on, else the stored time.
    std::optional<int> firingMinute(Part part) const;
    // Whether the switch-off falls on the day after the switch-on: the stored on time
    // is not earlier than the stored off time (equal times count as crossing).
    bool crossesMidnight() const;

    // The local date on which the scheduler last carried out `part`; kept for the run
    // only, so that a new draw later the same day does not fire the schedule again.
    QDate carriedOutOn(Part part) const { return m_carriedOutOn[part == Part::Start ? 0 : 1]; }
    void setCarriedOutOn(Part part, QDate date) { m_carriedOutOn[part == Part::Start ? 0 : 1] = date; }

private:
    QString variedTime(const QString &storedKey) const;

    PlistDict m_dictionary;
    const UserDefaults &m_defaults;
    ScheduleRandom m_random;
    std::array<QDate, 2> m_carriedOutOn;
};
