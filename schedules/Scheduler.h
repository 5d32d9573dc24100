#pragma once

#include "foundation/PlistValue.h"
#include "schedules/Action.h"
#include "schedules/ScheduleClock.h"
#include "schedules/ScheduleSlot.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>

#include <optional>

class ScheduleList;
class ScheduleTargets;
class UserDefaults;
class WakeNotifier;

// The scheduler: one timer aimed at the next local date and minute at which any
// schedule of the list has a time, aimed anew whenever the list tells that its times
// changed; when it fires, the schedules due then are carried out through the targets.
// Main thread only.
//
// Each due minute is carried out once: the scheduler remembers the last minute it
// fired, a timer that fires early is aimed again, and one that fires late on a busy
// computer (by up to LateLimitSecs) still carries out what was due. Nothing that fell
// due while the computer slept is carried out, however short the sleep: the wake, or
// the wall clock found running ahead of the awake clock, makes the aim anew from the
// clock.
class Scheduler final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Scheduler)

public:
    // The longest a firing may come after its minute began, on a computer that stayed
    // awake, and still be carried out.
    static constexpr qint64 LateLimitSecs = 5 * 60;

    // `defaults` holds the presets and effects that schedules recall. `list`, `defaults`
    // and `clock` must outlive the scheduler.
    Scheduler(const ScheduleList &list, const UserDefaults &defaults, const ScheduleClock &clock,
              QObject *parent = nullptr);
    ~Scheduler() override;

    // Not owned; without targets nothing is carried out (the firing is only logged).
    void setTargets(ScheduleTargets *targets) { m_targets = targets; }
    void setClock(const ScheduleClock &clock);
    // Re-aims whenever `notifier` tells of a wake.
    void watchWake(const WakeNotifier &notifier);

    // Rebuilds the list of minutes and aims the timer at the next due one.
    void constructList();
    // Carries out the schedules due at the minute the timer was aimed at.
    void timerFired();
    // The computer woke: the aim is made anew from the clock, and what fell due during
    // the sleep is not carried out.
    void makeWake();

    static std::optional<int> stringToNumber(const QString &text);
    // Enabled, and today's weekday (Monday 1 .. Sunday 7) is ticked.
    bool todayIsRelevantFor(const Action &action) const;
    // What a switch-on with colour, or a change of colour, sends.
    static PlistDict colourSettingsFromAction(const Action &action);
    std::optional<QString> effectNameFromID(const QString &effectID) const;
    std::optional<QString> effectIDFromName(const QString &name) const;

    // The minutes of the day at which schedules have times, ascending.
    const QList<int> &orderedList() const { return m_orderedList; }
    // The slot the timer is aimed at and when it fires; nothing while no timer runs.
    std::optional<ScheduleSlot> aimedSlot() const;
    std::optional<QDateTime> aimedAt() const;
    // Milliseconds from now until the timer fires.
    qint64 aimedInterval() const;

private:
    struct DueItem
    {
        std::shared_ptr<Action> action;
        Action::Part part;
    };

    // Rebuilds the list of minutes; false, with no timer left, when it is empty.
    bool rebuildOrderedList();
    // Whether the computer slept (or its clock was set on) since the last look; if so,
    // the minute aimed at is dropped, not kept due.
    bool noticeSleep();
    // Aims at the first slot after `after` that is not yet missed.
    void aimAfter(const ScheduleSlot &after);
    void stopTimer();
    bool isRelevant(const Action &action, Action::Part part, QDate slotDate) const;
    QList<DueItem> dueAt(const ScheduleSlot &slot) const;
    // Carries out one due part; every part due in a minute is carried out.
    void carryOut(const DueItem &item, QDate slotDate);
    void triggerPreset(const Action &action, const QString &lamp, const QString &lampID);
    void startEffect(const Action &action, const QString &lamp, const QString &lampID);

    const ScheduleList &m_list;
    const UserDefaults &m_defaults;
    const ScheduleClock *m_clock;
    ScheduleTargets *m_targets = nullptr;
    QList<int> m_orderedList;
    QTimer m_timer;
    std::optional<ScheduleSlot> m_aimedSlot;
    QDateTime m_aimedAt;
    std::optional<ScheduleSlot> m_lastFired;
    ClockDrift m_drift;
};
