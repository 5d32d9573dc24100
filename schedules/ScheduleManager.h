#pragma once

#include "colour/ColourPickerInterface.h"
#include "colour/FilteredTarget.h"
#include "colour/PopoverInterface.h"
#include "foundation/AlertPresenter.h"
#include "foundation/PlistValue.h"
#include "foundation/WeakDelegate.h"
#include "schedules/Action.h"
#include "schedules/ChartDataSource.h"
#include "schedules/ScheduleClock.h"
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
class ScheduleManager final : public QObject, public FilteredTarget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScheduleManager)

public:
    using ActionList = ActionPtrList;

    // How the editor links on and off times to sunset and sunrise: 0 on at sunset.
    inline static const QString DayOrNightKey = QStringLiteral("dayornight");

    explicit ScheduleManager(UserDefaults &defaults, QObject *parent = nullptr);
    ~ScheduleManager() override;

    // ---- what it works with ----
    // Not owned: what the scheduler acts on and the editor's target pop-up lists.
    // Without targets nothing is carried out (the firing is only logged).
    void setTargets(ScheduleTargets *targets);
    // Not owned; must outlive this object. The computer's clock until one is set.
    void setClock(const ScheduleClock *clock);
    const ScheduleClock &clock() const { return *m_clock; }

    // The shared colour-picker pop-over and picker that the editor's colour well shows.
    void setColourwellPopover(WeakDelegate<PopoverInterface> popover);
    void setColourPicker(WeakDelegate<ColourPickerInterface> picker);
    // Where the deletion question and the editor's warnings are asked; a message box
    // over the schedule window unless set.
    void setAlerts(WeakDelegate<AlertPresenter> alerts) { m_alerts = alerts; }
    // Starts location services, for a schedule the editor links to sunrise and sunset.
    void setLocationManagerStarter(std::function<void()> start) { m_startLocationManager = std::move(start); }

    // ---- the schedule window ----
    void showScheduleWindow();
    QWidget *scheduleWindow() const { return m_scheduleWindow.get(); }
    QTableView *tableView() const { return m_tableView; }
    ScheduleTableModel *tableModel() const { return m_tableModel; }
    QLabel *statusLine() const { return m_status; }
    qvGanttChart *ganttChart() const { return m_ganttChart; }
    ChartPeriodControls *chartPeriodControls() const { return m_chartPeriod; }
    // Refills the editor's target pop-up from the targets' lamps, groups, locations and
    // tags and the stored presets.
    void populateLampsPopUp();
    // New schedule, edit the selected row (also its double-click), delete the selected
    // row once the user agrees (also its delete keys).
    void create();
    void edit();
    void deleteSchedule();

    // ---- the editor ----
    ScheduleEditorView *editorView() const { return m_editorView; }
    AppPopover *editorPopover() const { return m_popover; }
    ActionWindowController &layoutController() const { return *m_layoutController; }
    const std::shared_ptr<Action> &currentItem() const { return m_currentItem; }
    // Edits `action` in the pop-over beside `rect` of `view` on its side `edge` (a block
    // of the chart, say), committing the schedule edited before.
    void openEditorForAction(const std::shared_ptr<Action> &action, const QRectF &rect, QWidget *view,
                             Qt::Edge edge = Qt::RightEdge);
    // Shows a schedule in the editor's controls.
    void setItem(Action &action);
    // The link box, the colour well and the four sliders changed.
    void handleControl(QWidget *control) override;
    // Rewrites a valid time field as "HH:MM"; false, leaving it, for an invalid one.
    static bool validateTime(QLineEdit *field);
    // The pop-over asks to close: refused, with a beep, while a shown time field is
    // invalid; otherwise the schedule is committed.
    bool popoverShouldClose();
    // After the pop-over closed: a warning about inconsistent choices, if any.
    void popoverDidClose();
    // Commits the edited schedule.
    void finish();

    // ---- the list ----
    // At start, once: loads the stored list, aims the timer and, when a schedule follows
    // the sun and the day's times are missing or more than a day old, fetches them.
    void awakeFromNib();
    ScheduleList &list() { return m_list; }
    const ScheduleList &list() const { return m_list; }
    Scheduler &scheduler() { return m_scheduler; }
    SunTimesKeeper &sunTimes() { return m_sunTimes; }
    ChartDataSource &chartDataSource() { return m_chart; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // No schedule is edited any more; a new one never committed leaves the list.
    void endEditingWithoutCommit();
    void buildWindow();
    // What the chart says while it shows no lamp.
    void showChartPlaceholder();
    void showEditor(const QRectF &rect, QWidget *view, Qt::Edge edge);
    void connectEditor();
    // What a commit writes into the schedule, from the editor's controls.
    PlistDict editedValues() const;
    struct EditorState
    {
        PlistDict values;
        QString target;
        QString effect;
        bool operator==(const EditorState &) const = default;
    };
    EditorState editorState() const;
    void linkSunriseSunsetChanged();
    void showStoredSunTimes();
    void colourWellChanged();
    void slidersChanged();
    int selectedRow() const;
    AlertPresenter *alerts() const;

    UserDefaults &m_defaults;
    ScheduleList m_list;
    SystemScheduleClock m_systemClock;
    const ScheduleClock *m_clock;
    Scheduler m_scheduler;
    SunTimesKeeper m_sunTimes;
    ChartDataSource m_chart;
    ScheduleTargets *m_targets = nullptr;
    WeakDelegate<AlertPresenter> m_alerts;
    std::function<void()> m_startLocationManager;

    std::unique_ptr<QWidget> m_scheduleWindow;
    qvGanttChart *m_ganttChart = nullptr;
    ChartPeriodControls *m_chartPeriod = nullptr;
    QTableView *m_tableView = nullptr;
    ScheduleTableModel *m_tableModel = nullptr;
    QLabel *m_status = nullptr;
    ScheduleKeyResponder *m_keyResponder = nullptr;
    std::unique_ptr<MessageBoxAlertPresenter> m_messageBoxes;
    AppPopover *m_popover = nullptr;
    ScheduleEditorView *m_editorView = nullptr;
    ActionWindowController *m_layoutController = nullptr;
    std::shared_ptr<Action> m_currentItem;
    // The editor as setItem() left it for a schedule made by create(): one committed
    // unchanged is dropped again.
    std::optional<EditorState> m_newItemState;


};
