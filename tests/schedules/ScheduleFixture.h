#pragma once

#include "foundation/UserDefaults.h"
#include "schedules/ScheduleClock.h"
#include "schedules/ScheduleManager.h"
#include "schedules/ScheduleTargets.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <initializer_list>
#include <ostream>
#include <utility>

// A clock that stands still until moved, in a zone of the test's choosing; running(),
// it moves with real time from where it was set. Moving it counts as time the computer
// was awake; jumpSecs() moves the wall clock alone, as a sleep (or a clock set by hand)
// does.
class FakeClock final : public ScheduleClock
{
public:
    explicit FakeClock(const char *zone = "Europe/London") : m_zone(QByteArray(zone)) {}

    QDateTime now() const override { return m_running ? m_now.addMSecs(m_elapsed.elapsed()) : m_now; }
    QTimeZone timeZone() const override { return m_zone; }
    qint64 awakeMSecs() const override { return m_running ? m_awake + m_elapsed.elapsed() : m_awake; }

    void setLocal(QDate date, QTime time) { set(QDateTime(date, time, m_zone)); }
    void set(const QDateTime &instant)
    {
        if (m_now.isValid())
            m_awake += m_now.msecsTo(instant);
        m_now = instant.toUTC();
    }
    void advanceSecs(qint64 secs) { set(m_now.addSecs(secs)); }
    void jumpSecs(qint64 secs) { m_now = m_now.addSecs(secs); }
    void run()
    {
        m_running = true;
        m_elapsed.start();
    }
    QDateTime local() const { return now().toTimeZone(m_zone); }

private:
    QTimeZone m_zone;
    QDateTime m_now;
    qint64 m_awake = 0;
    bool m_running = false;
    QElapsedTimer m_elapsed;
};

// A lamp record as the engine lists it, whose target bytes read as the integer tag `n`.
inline PlistDict lampRecord(const QString &label, char n)
{
    QByteArray mac(8, '\0');
    mac[0] = n;
    PlistDict lamp;
    lamp.insert(QStringLiteral("label"), label);
    lamp.insert(QStringLiteral("MAC"), mac);
    return lamp;
}

// Every command a schedule sends, in order, as text: "lampOn d073 1",
// "groupSettings 0 brightness=225 colour=9948 saturation=225", "preset 1", "effect d073 Rainbow".
class RecordingTargets final : public ScheduleTargets
{
public:
    QStringList calls;
    QStringList strips; // the strips the panel shows
    ScheduleTargetLists lists; // what the target pop-up lists
    QMap<qint64, QString> ids; // integer tag -> identifier, besides 0 for all lamps

    void lampOn(const QString &lampID, bool on) override { calls << QStringLiteral("lampOn %1 %2").arg(lampID).arg(on); }
    void groupOn(const QString &groupID, bool on) override { calls << QStringLiteral("groupOn %1 %2").arg(groupID).arg(on); }
    void sendSettingsToLamp(const PlistDict &settings, const QString &lampID) override
    {
        calls << QStringLiteral("lampSettings %1 %2").arg(lampID, printed(settings));
    }
    void sendSettingsToGroup(const PlistDict &settings, const QString &groupID) override
    {
        calls << QStringLiteral("groupSettings %1 %2").arg(groupID, printed(settings));
    }
    void implementPreset(int position) override { calls << QStringLiteral("preset %1").arg(position); }
    bool startEffectOnStrip(const QString &stripID, const QString &effectName) override
    {
        if (!strips.contains(stripID))
            return false;
        calls << QStringLiteral("effect %1 %2").arg(stripID, effectName);
        return true;
    }

    ScheduleTargetLists targetLists() const override { return lists; }
    std::optional<QString> stripStyleIDforIntTag(qint64 tag) const override
    {
        if (tag == 0)
            return QStringLiteral("0");
        return ids.contains(tag) ? std::optional<QString>(ids.value(tag)) : std::nullopt;
    }

    static QString printed(const PlistDict &settings)
    {
        QStringList entries;
        for (const QString &key : settings.keys())
            entries << key + u'=' + settings.value(key).toString();
        return entries.join(u' ');
    }
};

// A new schedule with `values` over the initial ones, added to `list`.
inline std::shared_ptr<Action> addSchedule(ScheduleList &list,
                                           std::initializer_list<std::pair<QString, PlistValue>> values)
{
    auto action = list.newAction();
    for (const auto &[key, value] : values)
        action->setObjectForKey(value, key);
    list.addAction(action);
    return action;
}

// A schedule list and its scheduler alone, without the schedule window, on the given
// clock and targets.
struct StandaloneScheduler
{
    StandaloneScheduler(UserDefaults &defaults, const ScheduleClock &clock, ScheduleTargets *targets = nullptr)
        : list(defaults)
        , scheduler(list, defaults, clock)
    {
        scheduler.setTargets(targets);
    }

    ScheduleList list;
    Scheduler scheduler;
};

// A schedule manager on a fake clock, with recording targets and a settings file of
// its own, and each of its parts by name.
class ScheduleFixture : public ::testing::Test
{
protected:
    explicit ScheduleFixture(const char *zone = "Europe/London")
        : clock(zone)
        , defaults(dir.filePath(QStringLiteral("settings.plist")))
        , manager(defaults)
        , list(manager.list())
        , scheduler(manager.scheduler())
        , sunTimes(manager.sunTimes())
        , dataSource(manager.chartDataSource())
        , editor(manager.editor())
        , window(manager.window())
    {
        manager.setClock(&clock);
        manager.setTargets(&targets);
        list.setRandom([this] { return m_draws.isEmpty() ? 30u : m_draws.takeFirst(); });
    }

    // Stores "effects" with one record per name and identifier.
    void storeEffects(std::initializer_list<std::pair<QString, QString>> nameAndID)
    {
        PlistArray effects;
        for (const auto &[name, id] : nameAndID) {
            PlistDict effect;
            effect.insert(QStringLiteral("name"), name);
            effect.insert(QStringLiteral("effectID"), id);
            effects.append(effect);
        }
        defaults.setValue(QStringLiteral("effects"), effects);
    }

    // The next draws of the random source; once they run out, draws vary nothing.
    void nextDraws(std::initializer_list<quint32> draws) { m_draws = QList<quint32>(draws); }

    // A new schedule with `values` over the initial ones, added to the list.
    std::shared_ptr<Action> add(std::initializer_list<std::pair<QString, PlistValue>> values)
    {
        return addSchedule(list, values);
    }

    // Moves the clock from firing to firing up to `end` (local), each firing on time;
    // answers "yyyy-MM-dd HH:mm call" for each command sent.
    QStringList runUntil(QDate endDate, QTime endTime)
    {
        const QDateTime end(endDate, endTime, clock.timeZone());
        QStringList log;
        for (int guard = 0; guard < 10000; ++guard) {
            const auto at = scheduler.aimedAt();
            if (!at || *at > end)
                break;
            clock.set(*at);
            const qsizetype before = targets.calls.size();
            scheduler.timerFired();
            for (qsizetype i = before; i < targets.calls.size(); ++i)
                log << clock.local().toString(QStringLiteral("yyyy-MM-dd HH:mm ")) + targets.calls.at(i);
        }
        clock.set(end);
        return log;
    }

    QTemporaryDir dir;
    FakeClock clock;
    UserDefaults defaults;
    RecordingTargets targets;
    ScheduleManager manager;
    ScheduleList &list;
    Scheduler &scheduler;
    SunTimesKeeper &sunTimes;
    ChartDataSource &dataSource;
    ScheduleEditor &editor;
    ScheduleWindow &window;

private:
    QList<quint32> m_draws;
};
