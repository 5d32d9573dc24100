#pragma once

#include "colour/WindowAlerts.h"
#include "foundation/AlertPresenter.h"
#include "foundation/WeakDelegate.h"
#include "schedules/ChartDataSource.h"
#include "schedules/ScheduleClock.h"
#include "schedules/ScheduleEditor.h"
#include "schedules/ScheduleList.h"
#include "schedules/ScheduleWindow.h"
#include "schedules/Scheduler.h"
#include "schedules/SunTimesKeeper.h"

#include <QObject>

class ScheduleTargets;
class UserDefaults;

// The schedules, made and wired together: the schedule list (stored under "Orbisan
// actions"), the scheduler that carries it out, the day's sunrise and sunset for the
// schedules that follow the sun, the timeline chart's data source, the schedule window
// and the editor. Each part follows the list; the manager hands them what they share
// and answers the window's buttons, which need the window, the editor and the list
// together. Main thread only.
class ScheduleManager final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScheduleManager)

public:
    explicit ScheduleManager(UserDefaults &defaults, QObject *parent = nullptr);
    ~ScheduleManager() override;

    ScheduleList &list() { return m_list; }
    Scheduler &scheduler() { return m_scheduler; }
    SunTimesKeeper &sunTimes() { return m_sunTimes; }
    ChartDataSource &chartDataSource() { return m_chart; }
    ScheduleWindow &window() { return m_window; }
    ScheduleEditor &editor() { return m_editor; }

    // Not owned: what the scheduler acts on and the editor's target pop-up lists.
    // Without targets nothing is carried out (the firing is only logged).
    void setTargets(ScheduleTargets *targets);
    // Not owned; must outlive this object. The computer's clock until one is set.
    void setClock(const ScheduleClock *clock);
    const ScheduleClock &clock() const { return *m_clock; }
    // Where the deletion question and the editor's warnings are asked; a message box
    // over the schedule window unless set.
    void setAlerts(WeakDelegate<AlertPresenter> alerts);

    // At start, once: loads the stored list, aims the timer, checks the day's sunrise
    // and sunset for the schedules that follow the sun and readies the editor.
    void awakeFromNib();
    // A new schedule edited beside the table; the selected row edited; the selected row
    // deleted once the user agrees.
    void create();
    void edit();
    void deleteSchedule();

private:
    ScheduleList m_list;
    SystemScheduleClock m_systemClock;
    const ScheduleClock *m_clock;
    Scheduler m_scheduler;
    SunTimesKeeper m_sunTimes;
    ChartDataSource m_chart;
    ScheduleWindow m_window;
    WindowAlerts m_alerts;
    // Last, so that it goes first: the window's pop-over reports to it.
    ScheduleEditor m_editor;
};
