/*
 * Wraps one schedule record and answers questions about it: when it fires, whether it runs past
 * midnight and how it reads as a sentence. objectForKey is the central reading path; it works out
 * varied times on request and falls back to the stored times where no randomised ones exist.
 * randomiseTimes has to run to fix a random shift in the record, after which firingMinute gives
 * the same minute until the next draw. The description is built from the stored times, not the
 * shifted ones.
 */
#include "schedules/Action.h"

#include "effects/EffectRecord.h"
#include "effects/EffectStore.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "schedules/ActionKind.h"
#include "schedules/ScheduleTime.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The randomised times are left out on purpose of the fallback in objectForKey, which then gives
// the stored ones. Warmth is absent too, so a new record is described by its colour.
PlistDict initialRecord()
{
    PlistDict record;
    record.insert(ActionKeys::Name, u""_s);
    record.insert(ActionKeys::Lamp, u""_s);
    record.insert(ActionKeys::Group, false);
    record.insert(ActionKeys::Enabled, true);
    for (const QString &day : ActionKeys::Weekdays)
        record.insert(day, true);
    record.insert(ActionKeys::OnTime, u"00:00"_s);
    record.insert(ActionKeys::OffTime, u"00:00"_s);
    record.insert(ActionKeys::Brightness, 225.0);
    record.insert(ActionKeys::Saturation, 30.0);
    record.insert(ActionKeys::Colour, 9948.0);
    record.insert(ActionKeys::Vary, false);
    record.insert(ActionKeys::ColourBrightness, false);
    record.insert(ActionKeys::Kind, u"On & Off"_s);
    return record;
}

// `format` with its placeholders %1 to %9 filled from `values`, in one pass (a value
// holding "%2" stays as it is). An empty value leaves out its placeholder together with
// the blank after it, or else the one before it, so that a schedule without a lamp or
// without days reads without a doubled blank.
QString describe(const QString &format, const QStringList &values)
{
    QString out;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar ch = format.at(i);
        // A percent sign without a digit after it is ordinary text, as in the "%4%" of the
        // brightness sentence, where the second sign is copied.
        if (ch != u'%' || i + 1 >= format.size() || !format.at(i + 1).isDigit()) {
            out += ch;
            continue;
        }
        const QString value = values.value(format.at(++i).digitValue() - 1);
        // Without a lamp, "Switch %1 on" becomes "Switch on", as the blank after the placeholder
        // is skipped. At the end of the text no blank follows, so the one already written is taken
        // back.
        if (!value.isEmpty())
            out += value;
        else if (i + 1 < format.size() && format.at(i + 1) == u' ')
            ++i;
        else if (out.endsWith(u' '))
            out.chop(1);
    }
    return out;
}

// Truncated toward zero, as the description shows percentages.
int percent(qint64 value, double unit)
{
    // For example, a brightness of 225 divided by 2.55 is 88.2 and shows as 88.
    return static_cast<int>(std::trunc(static_cast<double>(value) / unit));
}

} // namespace

Action::Action(const UserDefaults &defaults, ScheduleRandom random)
    : m_dictionary(initialRecord())
    , m_defaults(defaults)
    , m_random(std::move(random))
{
}

// The deep copy keeps later changes out of the caller's record. Keys the record lacks are not
// filled in from the initial values.
Action::Action(const PlistDict &record, const UserDefaults &defaults, ScheduleRandom random)
    : m_dictionary(record.deepCopy())
    , m_defaults(defaults)
    , m_random(std::move(random))
{
}

// Names need not be unique, and the first match in stored order wins. The type checks keep an
// effect without a text name from matching an empty `name`.
std::optional<QString> Action::effectIDFromName(const UserDefaults &defaults, const QString &name)
{
    const PlistArray effects = defaults.arrayForKey(EffectStore::EffectsKey);
    for (const PlistValue &entry : effects.values()) {
        const PlistDict effect = entry.toDict();
        if (entry.isDict() && effect.value(EffectRecord::NameKey).isString() && effect.string(EffectRecord::NameKey) == name)
            return effect.string(EffectRecord::EffectIDKey);
    }
    return std::nullopt;
}

// The reverse lookup follows the same rules, with the first effect whose identifier is text and
// equal to `effectID`.
std::optional<QString> Action::effectNameFromID(const UserDefaults &defaults, const QString &effectID)
{
    const PlistArray effects = defaults.arrayForKey(EffectStore::EffectsKey);
    for (const PlistValue &entry : effects.values()) {
        const PlistDict effect = entry.toDict();
        if (entry.isDict() && effect.value(EffectRecord::EffectIDKey).isString()
            && effect.string(EffectRecord::EffectIDKey) == effectID)
            return effect.string(EffectRecord::NameKey);
    }
    return std::nullopt;
}

std::optional<QString> Action::effectIDFromName(const QString &name) const
{
    return effectIDFromName(m_defaults, name);
}

std::optional<QString> Action::effectNameFromID(const QString &effectID) const
{
    return effectNameFromID(m_defaults, effectID);
}

void Action::setObjectForKey(const PlistValue &value, const QString &key)
{
    // A null value leaves the existing entry in place, so this method cannot be used to clear a
    // key.
    if (!value.isNull())
        m_dictionary.insert(key, value);
}

PlistValue Action::getScheduleIDArray() const
{
    return m_dictionary.value(ActionKeys::BridgeID);
}

PlistValue Action::objectForKey(const QString &key) const
{
    // With variation on, each read makes a new draw, so two reads may differ. Code that needs a
    // steady time reads the randomised keys instead.
    if (key == ActionKeys::VariedOnTime || key == ActionKeys::VariedOffTime) {
        const QString &stored = key == ActionKeys::VariedOnTime ? ActionKeys::OnTime : ActionKeys::OffTime;
        if (!objectForKey(ActionKeys::Vary).toBool())
            return m_dictionary.value(stored);
        return variedTime(stored);
    }
    // Covers a record for which randomiseTimes has not run yet.
    if (key == ActionKeys::RandomisedOnTime && !m_dictionary.contains(key))
        return m_dictionary.value(ActionKeys::OnTime);
    if (key == ActionKeys::RandomisedOffTime && !m_dictionary.contains(key))
        return m_dictionary.value(ActionKeys::OffTime);
    return m_dictionary.value(key);
}

QString Action::variedTime(const QString &storedKey) const
{
    const QString stored = m_dictionary.string(storedKey);
    const QStringList parts = stored.split(u':');
    // Text that does not give an hour and a minute in range is returned unchanged, without a draw.
    if (parts.size() < 2)
        return stored;
    const qint64 hour = integerFromText(parts[0]);
    const qint64 minute = integerFromText(parts[1]);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return stored;

    // A shift of −30..+29 minutes that keeps the time on the same day, drawn uniformly
    // from the shifts that do.
    const int base = static_cast<int>(hour * 60 + minute);
    // For 00:10 the base is 10, so the shift runs from -10 to 29 and the result from 00:00 to
    // 00:39. For 23:50 the upper limit is 9, giving 23:20 to 23:59.
    const int lowest = std::max(-30, -base);
    const int highest = std::min(29, ScheduleTime::MinutesPerDay - 1 - base);
    logLine(LogLevel::Packet, u"inside while loop A"_s);
    // The span lies between 30, at 00:00, and 60 in the middle of the day, so the remainder below
    // never divides by zero.
    const auto span = static_cast<quint32>(highest - lowest + 1);
    // The remainder runs from 0 to span - 1, and adding `lowest` moves it onto the permitted
    // shifts. For 00:10 with a remainder of 25 this is 10 - 10 + 25, or 00:25.
    const int varied = base + lowest + static_cast<int>(m_random() % span);
    const QString result = ScheduleTime::format(varied / 60, varied % 60);
    logLine(LogLevel::Ordinary, u"Adjusted time from %1 to %2"_s.arg(stored, result));
    return result;
}

// The two times are drawn separately, so the length of the interval can change as well. With
// variation on, this has to run again after an on or off time is changed, because firingMinute
// would otherwise keep using the old draw.
void Action::randomiseTimes()
{
    m_dictionary.insert(ActionKeys::RandomisedOnTime, objectForKey(ActionKeys::VariedOnTime));
    m_dictionary.insert(ActionKeys::RandomisedOffTime, objectForKey(ActionKeys::VariedOffTime));
}

bool Action::isEnabled() const
{
    return m_dictionary.boolean(ActionKeys::Enabled);
}

void Action::setEnabled(bool enabled)
{
    m_dictionary.insert(ActionKeys::Enabled, enabled);
}

int Action::kind() const
{
    // The range is checked on the wide integer before narrowing. Anything outside it becomes -1,
    // for which getDescription returns an empty text.
    const qint64 kind = objectForKey(ActionKeys::Kind).toInteger();
    return kind < 0 || kind >= ActionKindCount ? -1 : static_cast<int>(kind);
}

std::optional<int> Action::firingMinute(Part part) const
{
    // Reads the randomised keys and not the varied ones, since a fresh draw on each call would
    // make the firing minute jump about. The result is empty when the time cannot be read.
    const bool varied = objectForKey(ActionKeys::Vary).toBool();
    const QString &key = part == Part::Start ? (varied ? ActionKeys::RandomisedOnTime : ActionKeys::OnTime)
                                             : (varied ? ActionKeys::RandomisedOffTime : ActionKeys::OffTime);
    return ScheduleTime::minuteOfDay(objectForKey(key).toString());
}

bool Action::crossesMidnight() const
{
    const auto on = ScheduleTime::minuteOfDay(objectForKey(ActionKeys::OnTime).toString());
    const auto off = ScheduleTime::minuteOfDay(objectForKey(ActionKeys::OffTime).toString());
    // Equal times count as crossing, so 07:00 to 07:00 ends on the next day, as does 22:00 to
    // 06:00 (1320 against 360). If either time cannot be read the answer is false.
    return on && off && *on >= *off;
}

QString Action::getDescription() const
{
    QStringList days;
    // Shares its index with Weekdays, so the two must keep the same order and length.
    static const std::array<QString, 7> abbreviations{u"Mo"_s, u"Tu"_s, u"We"_s, u"Th"_s, u"Fr"_s, u"Sa"_s, u"Su"_s};
    for (std::size_t i = 0; i < ActionKeys::Weekdays.size(); ++i) {
        if (objectForKey(ActionKeys::Weekdays[i]).toBool())
            days << abbreviations[i];
    }
    const QString daysText = days.join(u", "_s);
    const QString lamp = objectForKey(ActionKeys::Lamp).toString();
    const QString on = objectForKey(ActionKeys::OnTime).toString();
    const QString off = objectForKey(ActionKeys::OffTime).toString();

    switch (kind()) {
    case 0:
        return describe(u"Switch %1 on at %2 on %3 and off again at %4 "_s, {lamp, on, daysText, off});
    case 1:
        return describe(u"Switch %1 on at %2 on %3"_s, {lamp, on, daysText});
    case 2:
        return describe(u"Switch %1 off at %2 on %3"_s, {lamp, off, daysText});
    case 3: {
        const int brightness = percent(objectForKey(ActionKeys::Brightness).toInteger(), 2.55);
        // Only a record with zero saturation and a stored warmth is described by warmth; zero
        // saturation alone still reads as a colour. A warmth of 3250 gives 50%, and a colour of
        // 9948 gives 15%.
        const bool white = objectForKey(ActionKeys::Saturation).toInteger() == 0 && m_dictionary.contains(ActionKeys::Warmth);
        const QString text = white ? u"Change brightness and colour of %1 at %2 on %3 to brightness %4% and warmth %5% "_s
                                   : u"Change brightness and colour of %1 at %2 on %3 to brightness %4% and colour %5% "_s;
        const int second = white ? percent(objectForKey(ActionKeys::Warmth).toInteger(), 65.0)
                                 : percent(objectForKey(ActionKeys::Colour).toInteger(), 655.35);
        return describe(text, {lamp, on, daysText, QString::number(brightness), QString::number(second)});
    }
    case 4:
        return describe(u"Start listening at %1 on %2 and stop again at %3 "_s, {on, daysText, off});
    case 5:
        return describe(u"False dawn using %1 starting %2 on %3"_s, {lamp, on, daysText});
    case 6:
        // Dusk starts at the off time, whereas dawn above starts at the on time.
        return describe(u"False dusk using %1 starting %2 on %3"_s, {lamp, off, daysText});
    case 7:
        return describe(u"Trigger %1 at %2 on %3"_s, {lamp, on, daysText});
    case 8: {
        // An identifier that matches no stored effect gives an empty name, which describe leaves
        // out of the sentence.
        const QString effect = effectNameFromID(objectForKey(ActionKeys::EffectID).toString()).value_or(QString());
        return describe(u"Trigger effect %1 on %2 at %3 on %4"_s, {effect, lamp, on, daysText});
    }
    default:
        return {};
    }
}
