/*
 * Carries out schedules at their minutes with one single-shot timer, aimed at the next slot, which
 * is a date and a minute of the day. constructList() gathers the minutes of the list and aims the
 * timer; timerFired() checks the clock, carries out what dueAt() finds and aims again after the
 * slot it fired. m_aimedSlot and m_aimedAt hold the current aim, and m_lastFired keeps a slot from
 * being fired twice. Sleeps and long delays are skipped, not caught up.
 */
#include "schedules/Scheduler.h"

#include "engine/RecordKeys.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "presets/PresetRecord.h"
#include "schedules/ActionKind.h"
#include "schedules/ScheduleList.h"
#include "schedules/ScheduleTargets.h"
#include "schedules/ScheduleTime.h"
#include "schedules/WakeNotifier.h"
#include "schedules/WeekdayMask.h"

#include <QStringList>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Steps back over midnight: minute 0 of 2 March becomes minute 1439 of 1 March, and minute 450
// becomes 449 of the same day.
ScheduleSlot minuteBefore(const ScheduleSlot &slot)
{
    if (slot.minute > 0)
        return {slot.date, slot.minute - 1};
    return {slot.date.addDays(-1), ScheduleTime::MinutesPerDay - 1};
}

QString describeSlot(const ScheduleSlot &slot)
{
    return u"%1 %2"_s.arg(slot.date.toString(Qt::ISODate), ScheduleTime::format(slot.minute / 60, slot.minute % 60));
}

} // namespace

Scheduler::Scheduler(const ScheduleList &list, const UserDefaults &defaults, const ScheduleClock &clock,
                     QObject *parent)
    : QObject(parent)
    , m_list(list)
    , m_defaults(defaults)
    , m_clock(&clock)
{
    // A run-loop timer that also fires while a menu is open or a drag is tracked (Qt's
    // nested event loops serve it); precise, as a coarse timer may be minutes off over
    // a day.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Scheduler::timerFired);
    // Construction aims at nothing; the first aim comes with this signal, a wake or a direct call
    // of constructList().
    connect(&list, &ScheduleList::timesChanged, this, &Scheduler::constructList);
}

Scheduler::~Scheduler() = default;

void Scheduler::setClock(const ScheduleClock &clock)
{
    // Only the address is kept, so the clock must outlive its use here. The timer stays aimed as
    // it was until the next constructList().
    m_clock = &clock;
    // A clock of its own: the old one's readings say nothing of sleeps on this one.
    m_drift = {};
}

void Scheduler::watchWake(const WakeNotifier &notifier)
{
    connect(&notifier, &WakeNotifier::woke, this, &Scheduler::makeWake);
}

// Collects the firing minutes of the whole list in ascending order, with duplicates, and returns
// whether there are any. Disabled schedules and other weekdays count too, since dueAt() sorts
// those out when the minute comes. With no minutes the timer is already stopped, so callers aim
// only on true.
bool Scheduler::rebuildOrderedList()
{
    m_orderedList.clear();
    for (const auto &action : m_list.collection()) {
        const ActionKindTimes times = timesUsedBy(action->kind());
        if (times.start) {
            if (const auto minute = action->firingMinute(Action::Part::Start))
                m_orderedList.append(*minute);
        }
        if (times.end) {
            if (const auto minute = action->firingMinute(Action::Part::End))
                m_orderedList.append(*minute);
        }
    }
    std::sort(m_orderedList.begin(), m_orderedList.end());
    if (m_orderedList.isEmpty())
        stopTimer();
    return !m_orderedList.isEmpty();
}

// Takes a clock drift above the threshold as a sleep and forgets the aimed slot, so that a minute
// that passed during the sleep is not kept due.
bool Scheduler::noticeSleep()
{
    if (m_drift.sinceLastLook(*m_clock) <= ClockDrift::JumpThresholdMs)
        return false;
    m_aimedSlot.reset();
    return true;
}

void Scheduler::constructList()
{
    // The result is not needed, only the effect: after a sleep m_aimedSlot is empty and the test
    // below cannot keep the old minute due.
    noticeSleep();
    if (!rebuildOrderedList())
        return;

    // The next minute after the current one and after the last one fired; a minute
    // that the timer is aimed at and that has come without the timer firing yet stays
    // due.
    ScheduleSlot after = ScheduleSlot::containing(m_clock->now(), m_clock->timeZone());
    // With the clock set back from 07:31 to 07:10 after 07:30 has fired, the aim still starts
    // after 07:30, so that minute does not fire again that day.
    if (m_lastFired && *m_lastFired > after)
        after = *m_lastFired;
    // If the list changes at 07:30:00.2, before the timer for 07:30 is served, the current slot is
    // already 07:30. Starting from 07:29 aims at it again; otherwise it would wait until the next
    // day.
    if (m_aimedSlot && *m_aimedSlot <= after && (!m_lastFired || *m_aimedSlot > *m_lastFired))
        after = minuteBefore(*m_aimedSlot);
    aimAfter(after);
}

// Aims the timer at the first slot later than `after` that has a usable start, or stops it when
// none is found. With minutes 450 and 1320 and `after` at 07:30, 450 is passed over and 22:00 of
// the same day is taken.
void Scheduler::aimAfter(const ScheduleSlot &after)
{
    const QDateTime now = m_clock->now();
    const QTimeZone zone = m_clock->timeZone();
    const QDateTime notBefore = now.addSecs(-LateLimitSecs);
    QList<int> minutes = m_orderedList;
    // std::unique drops only neighbours that are equal, so this relies on the sorting in
    // rebuildOrderedList().
    minutes.erase(std::unique(minutes.begin(), minutes.end()), minutes.end());
    // Every minute recurs daily, so the next slot lies within two days of `after`; a
    // third covers a day whose minutes were all missed.
    for (qint64 day = 0; day <= 3; ++day) {
        const QDate date = after.date.addDays(day);
        for (const int minute : std::as_const(minutes)) {
            const ScheduleSlot slot{date, minute};
            if (slot <= after)
                continue;
            // A slot without a start is passed over and the search goes on with the next minute.
            const std::optional<QDateTime> start = slot.start(zone, notBefore);
            if (!start)
                continue;
            m_aimedSlot = slot;
            m_aimedAt = *start;
            // A start already past gives 0 and fires at once. The upper bound, about 24.8 days,
            // matters when the last fired slot lies far ahead of a clock set back; timerFired()
            // then waits out the rest.
            const qint64 interval = std::clamp<qint64>(now.msecsTo(*start), 0, std::numeric_limits<int>::max());
            m_timer.start(static_cast<int>(interval));
            logLine(LogLevel::Detailed,
                    u"timer due to fire at %1"_s.arg(start->toTimeZone(zone).toString(Qt::ISODateWithMs)));
            return;
        }
    }
    stopTimer();
}

void Scheduler::stopTimer()
{
    m_timer.stop();
    m_aimedSlot.reset();
    m_aimedAt = {};
}

std::optional<ScheduleSlot> Scheduler::aimedSlot() const
{
    return m_timer.isActive() ? m_aimedSlot : std::nullopt;
}

std::optional<QDateTime> Scheduler::aimedAt() const
{
    return m_timer.isActive() ? std::optional<QDateTime>(m_aimedAt) : std::nullopt;
}

// 0 means either that nothing is aimed at or that the aimed minute has come; aimedSlot() tells the
// two apart.
qint64 Scheduler::aimedInterval() const
{
    return m_timer.isActive() ? std::max<qint64>(0, m_clock->now().msecsTo(m_aimedAt)) : 0;
}

void Scheduler::makeWake()
{
    logLine(LogLevel::Ordinary, u"Computer woken"_s);
    // A minute aimed at before the sleep is not kept due: the aim starts from the clock.
    m_aimedSlot.reset();
    // The aim starts after the current minute: woken at 09:00:20, the computer skips a schedule of
    // 07:30 and one of 09:00 alike.
    constructList();
}

// Looks at the start time's days alone, for today in the clock's time zone.
bool Scheduler::todayIsRelevantFor(const Action &action) const
{
    const QDate today = m_clock->now().toTimeZone(m_clock->timeZone()).date();
    return isRelevant(action, Action::Part::Start, today);
}

// Judged by the slot's date and not the clock's, so a slot of 23:59 served just after midnight
// still counts for its own weekday.
bool Scheduler::isRelevant(const Action &action, Action::Part part, QDate slotDate) const
{
    if (!action.isEnabled())
        return false;
    const int weekday = slotDate.dayOfWeek();
    logLine(LogLevel::Detailed, u"today is %1"_s.arg(weekday));
    return (WeekdayMask::firingDays(action, part) & WeekdayMask::ofWeekday(weekday)) != 0;
}

// Lists what the slot asks for in the order of the schedule list, start before end within one
// schedule. Minutes are read afresh from each schedule, and a time without a minute never matches.
QList<Scheduler::DueItem> Scheduler::dueAt(const ScheduleSlot &slot) const
{
    QList<DueItem> due;
    for (const auto &action : m_list.collection()) {
        const ActionKindTimes times = timesUsedBy(action->kind());
        const bool varied = action->objectForKey(ActionKeys::Vary).toBool();
        for (const Action::Part part : {Action::Part::Start, Action::Part::End}) {
            if (!(part == Action::Part::Start ? times.start : times.end))
                continue;
            if (action->firingMinute(part) != slot.minute || !isRelevant(*action, part, slot.date))
                continue;
            // A varied schedule is carried out once a day for each time, whatever its
            // new draw says.
            if (varied && action->carriedOutOn(part) == slot.date)
                continue;
            due.append({action, part});
        }
    }
    return due;
}

void Scheduler::timerFired()
{
    if (!m_aimedSlot) {
        constructList();
        return;
    }
    // Copied first, because noticeSleep() may clear m_aimedSlot and the log line still names it.
    const ScheduleSlot slot = *m_aimedSlot;
    if (noticeSleep()) {
        // Told before the wake is: the minute came while the computer slept.
        logLine(LogLevel::Ordinary,
                u"The schedules due at %1 fell in a sleep and were not carried out"_s.arg(describeSlot(slot)));
        constructList();
        return;
    }
    const QDateTime now = m_clock->now();
    if (now < m_aimedAt) {
        // Early: the same minute again, for the rest of the wait.
        m_timer.start(static_cast<int>(std::clamp<qint64>(now.msecsTo(m_aimedAt), 0, std::numeric_limits<int>::max())));
        return;
    }
    // A slot that is not later than the last one fired has had its turn, so only a new aim is
    // made.
    if (m_lastFired && slot <= *m_lastFired) {
        constructList();
        return;
    }
    // Recorded before any schedule is carried out, so that a constructList() called meanwhile
    // cannot aim at this slot again.
    m_lastFired = slot;
    m_aimedSlot.reset();
    logLine(LogLevel::Ordinary, u"timer fired"_s);
    // A delay of exactly LateLimitSecs is still carried out; beyond it the whole slot is dropped
    // and the search goes on after it.
    if (m_aimedAt.secsTo(now) > LateLimitSecs) {
        logLine(LogLevel::Ordinary, u"The schedules due at %1 were missed"_s.arg(describeSlot(slot)));
        if (rebuildOrderedList())
            aimAfter(slot);
        return;
    }

    // Gathered in full before the first is carried out, since carryOut() may draw new times and so
    // change what matches this minute.
    const QList<DueItem> due = dueAt(slot);
    QStringList printed;
    for (const DueItem &item : due)
        printed << item.action->getDescription();
    logLine(LogLevel::Ordinary, u"relevant actions is (%1)"_s.arg(printed.join(u", "_s)));
    for (const DueItem &item : due)
        carryOut(item, slot.date);
    // After the fired minute, not after the clock's: a firing that came late still
    // leaves the minutes since then due.
    if (rebuildOrderedList())
        aimAfter(slot);
}

// Does what one schedule asks for at one of its times, then marks that time as done for the slot's
// date. Without targets nothing is sent, yet the mark is still made.
void Scheduler::carryOut(const DueItem &item, QDate slotDate)
{
    Action &action = *item.action;
    const int kind = action.kind();
    const QString lamp = action.objectForKey(ActionKeys::Lamp).toString();
    const QString lampID = action.objectForKey(ActionKeys::LampID).toString();
    const bool group = action.objectForKey(ActionKeys::Group).toBool();
    const bool withColour = action.objectForKey(ActionKeys::ColourBrightness).toBool();
    const auto sendColour = [&] {
        if (!withColour || !m_targets)
            return;
        if (group)
            m_targets->sendSettingsToGroup(colourSettingsFromAction(action), lampID);
        else
            m_targets->sendSettingsToLamp(colourSettingsFromAction(action), lampID);
    };
    const auto switchTo = [&](bool on) {
        if (!m_targets)
            return;
        if (group)
            m_targets->groupOn(lampID, on);
        else
            m_targets->lampOn(lampID, on);
    };

    switch (static_cast<ActionKind>(kind)) {
    case ActionKind::OnAndOff:
    case ActionKind::On:
    case ActionKind::Off:
        // The part decides between on and off, not the kind; dueAt() lets through only the parts
        // that the kind uses.
        if (item.part == Action::Part::Start) {
            logLine(LogLevel::Detailed, u"Switching lamp %1 on"_s.arg(lamp));
            switchTo(true);
            // Sent after switching on, and only if the schedule has its colour option set;
            // switching off sends no colour.
            sendColour();
        } else {
            logLine(LogLevel::Detailed, u"Switching lamp %1 off"_s.arg(lamp));
            switchTo(false);
        }
        break;
    case ActionKind::ChangeColour:
        logLine(LogLevel::Detailed, u"Changing brightness / colour of lamp %1"_s.arg(lamp));
        sendColour();
        break;
    case ActionKind::Preset:
        triggerPreset(action, lamp, lampID);
        break;
    case ActionKind::Effect:
        startEffect(action, lamp, lampID);
        break;
    // These kinds return early, so they are neither marked as carried out nor given new times.
    case ActionKind::Listen:
    case ActionKind::FalseDawn:
    case ActionKind::FalseDusk:
        return;
    }
    // The mark comes before the new draw: a varied start carried out at 07:12 and redrawn to 07:40
    // is held back by dueAt() until another day.
    action.setCarriedOutOn(item.part, slotDate);
    if (action.getDictionary().contains(ActionKeys::Vary))
        action.randomiseTimes();
}

// Finds the preset by its integer tag and recalls it by its position in the stored list, so moving
// presets about does not break a schedule. Each way of failing is logged and leaves the lamps as
// they are.
void Scheduler::triggerPreset(const Action &action, const QString &lamp, const QString &lampID)
{
    logLine(LogLevel::Detailed, u"Triggering %1"_s.arg(lamp));
    if (!lamp.startsWith(u"preset"_s)) {
        logLine(LogLevel::Ordinary, u"Action is preset, but no preset selected"_s);
        return;
    }
    const PlistArray presets = PresetRecord::presetList(m_defaults);
    if (presets.isEmpty()) {
        logLine(LogLevel::Ordinary, u"no presets found"_s);
        return;
    }
    const qint64 wanted = action.objectForKey(ActionKeys::LampID).toInteger();
    if (const auto position = PresetRecord::positionOfID(presets, wanted)) {
        if (m_targets)
            m_targets->implementPreset(static_cast<int>(*position));
        return;
    }
    logLine(LogLevel::Ordinary, u"couldn't find preset %1"_s.arg(lampID));
}

void Scheduler::startEffect(const Action &action, const QString &lamp, const QString &lampID)
{
    const std::optional<QString> name = effectNameFromID(action.objectForKey(ActionKeys::EffectID).toString());
    logLine(LogLevel::Ordinary, u"Starting effect %1 with lamp %2"_s.arg(name.value_or(QString()), lamp));
    if (!name) {
        logLine(LogLevel::Ordinary, u"No stored effect has the ID %1"_s.arg(action.objectForKey(ActionKeys::EffectID).toString()));
        return;
    }
    // The strip is asked only when there are targets; without them nothing is started and nothing
    // is logged here.
    if (m_targets && !m_targets->startEffectOnStrip(lampID, *name))
        logLine(LogLevel::Ordinary, u"No strip shows %1: the effect was not started"_s.arg(lamp));
}

std::optional<int> Scheduler::stringToNumber(const QString &text)
{
    return ScheduleTime::minuteOfDay(text);
}

std::optional<QString> Scheduler::effectNameFromID(const QString &effectID) const
{
    return Action::effectNameFromID(m_defaults, effectID);
}

std::optional<QString> Scheduler::effectIDFromName(const QString &name) const
{
    return Action::effectIDFromName(m_defaults, name);
}

// Builds the settings to send from a schedule's colour fields. Colour, brightness and warmth are
// left out when the schedule lacks them, while saturation is always written.
PlistDict Scheduler::colourSettingsFromAction(const Action &action)
{
    // Schedules count saturation, the settings whiteness.
    PlistDict settings;
    if (const PlistValue colour = action.objectForKey(ActionKeys::Colour); !colour.isNull())
        settings.insert(RecordKeys::colourKey, colour.toReal());
    if (const PlistValue brightness = action.objectForKey(ActionKeys::Brightness); !brightness.isNull())
        settings.insert(RecordKeys::brightnessKey, brightness.toReal());
    // Turns the scale round: a saturation of 255 is sent as 0, and 55 as 200.
    settings.insert(RecordKeys::saturationKey, 255.0 - action.objectForKey(ActionKeys::Saturation).toReal());
    if (const PlistValue warmth = action.objectForKey(ActionKeys::Warmth); !warmth.isNull())
        settings.insert(RecordKeys::warmthKey, warmth.toReal());
    return settings;
}
