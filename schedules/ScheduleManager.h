#pragma once

#include "foundation/AlertPresenter.h"
#include "foundation/PlistValue.h"
#include "foundation/WeakDelegate.h"
#include "schedules/Action.h"
#include "schedules/ChartDataSource.h"
#include "schedules/ScheduleClock.h"
#include "schedules/ScheduleEditor.h"
#include "schedules/ScheduleList.h"
#include "schedules/Scheduler.h"
#include "schedules/SunTimesKeeper.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class ActionWindowController;
class ChartPeriodControls;
class AppPopover;
class MessageBoxAlertPresenter;
class QLabel;
class QLineEdit;
class QTableView;
class QVBoxLayout;
class QWidget;
class qvGanttChart;
class ScheduleEditorView;
class ScheduleKeyResponder;
class ScheduleLampDirectory;
class ScheduleTableModel;
class ScheduleTargets;
class UserDefaults;

// The owner of the schedules: it keeps the schedule list (stored under "Orbisan
// actions"), the scheduler that carries the schedules out, the day's sunrise and
// sunset for those that follow the sun, and the timeline chart's data source. Main
// thread only.
//
// And it runs the schedule window: the list as a table above the chart, and the editor,
// shown in a pop-over beside the schedule it edits.
class ScheduleManager final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScheduleManager)

public:
    using ActionList = ActionPtrList;

    explicit ScheduleManager(UserDefaults &defaults, QObject *parent = nullptr);
    ~ScheduleManager() override;

    // ---- what it works with ----
    // Not owned: what the scheduler acts on and the editor's target pop-up lists.
    // Without targets nothing is carried out (the firing is only logged).
    void setTargets(ScheduleTargets *targets);
    // Not owned; must outlive this object. The computer's clock until one is set.
    void setClock(const ScheduleClock *clock);
    const ScheduleClock &clock() const { return *m_clock; }

    // Where the deletion question and the editor's warnings are asked; a message box
    // over the schedule window unless set.
    void setAlerts(WeakDelegate<AlertPresenter> alerts);

    // ---- the schedule window ----
    void showScheduleWindow();
    QWidget *scheduleWindow() const { return m_scheduleWindow.get(); }
    QTableView *tableView() const { return m_tableView; }
    ScheduleTableModel *tableModel() const { return m_tableModel; }
    QLabel *statusLine() const { return m_status; }
    qvGanttChart *ganttChart() const { return m_ganttChart; }
    ChartPeriodControls *chartPeriodControls() const { return m_chartPeriod; }
    // New schedule, edit the selected row (also its double-click), delete the selected
    // row once the user agrees (also its delete keys).
    void create();
    void edit();
    void deleteSchedule();

    // ---- the list ----
    // At start, once: loads the stored list, aims the timer and, when a schedule follows
    // the sun and the day's times are missing or more than a day old, fetches them.
    void awakeFromNib();
    ScheduleList &list() { return m_list; }
    const ScheduleList &list() const { return m_list; }
    Scheduler &scheduler() { return m_scheduler; }
    SunTimesKeeper &sunTimes() { return m_sunTimes; }
    ChartDataSource &chartDataSource() { return m_chart; }
    ScheduleEditor &editor() { return *m_editor; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    // What the chart says while it shows no lamp.
    void showChartPlaceholder();
    int selectedRow() const;

    UserDefaults &m_defaults;
    ScheduleList m_list;
    SystemScheduleClock m_systemClock;
    const ScheduleClock *m_clock;
    Scheduler m_scheduler;
    SunTimesKeeper m_sunTimes;
    ChartDataSource m_chart;
    WeakDelegate<AlertPresenter> m_alerts;

    std::unique_ptr<QWidget> m_scheduleWindow;
    qvGanttChart *m_ganttChart = nullptr;
    ChartPeriodControls *m_chartPeriod = nullptr;
    QTableView *m_tableView = nullptr;
    ScheduleTableModel *m_tableModel = nullptr;
    QLabel *m_status = nullptr;
    ScheduleKeyResponder *m_keyResponder = nullptr;
    std::unique_ptr<MessageBoxAlertPresenter> m_messageBoxes;
    std::unique_ptr<ScheduleEditor> m_editor;

};
