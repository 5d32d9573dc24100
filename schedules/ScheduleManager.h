#pragma once

#include "colour/ColourPickerInterface.h"
#include "colour/FilteredTarget.h"
#include "colour/PopoverInterface.h"
#include "foundation/AlertPresenter.h"
#include "foundation/PlistValue.h"
#include "foundation/WeakDelegate.h"
#include "schedules/Action.h"
#include "schedules/ChartEvent.h"
#include "schedules/ScheduleClock.h"
#include "schedules/ScheduleList.h"
#include "schedules/Scheduler.h"
#include "schedules/SunTimesKeeper.h"
#include "schedules/qvGanttChartDelegate.h"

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
// actions"), the scheduler that carries the schedules out and the day's sunrise and
// sunset for those that follow the sun. Main thread only.
//
// It is also the timeline chart's delegate: the enabled schedules become per-lamp
// events, kept until clearRenderedEvents(), and each row's blocks are worked out from
// them and the settings "GCShowWeek" and "GCSelectedWeekday" on every request.
//
// And it runs the schedule window: the list as a table above the chart, and the editor,
// shown in a pop-over beside the schedule it edits.
class ScheduleManager final : public QObject, public qvGanttChartDelegate, public FilteredTarget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScheduleManager)

public:
    using ActionList = ActionPtrList;
    // Opens the schedule editor on `action` for a click in the timeline chart, its
    // pop-over against `frame` (the block, in `chart`'s coordinates) at `edge`: the
    // left edge for the schedule that began the block, else the right.
    using ChartEditorOpener =
        std::function<void(const std::shared_ptr<Action> &action, QWidget *chart, const QRectF &frame, Qt::Edge edge)>;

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

    // ---- the timeline chart ----
    // Not owned; must outlive this object. Without it a group schedule shows no lamps
    // and a first block without colour takes none from the lamp's strip.
    void setLampDirectory(const ScheduleLampDirectory *directory) { m_lampDirectory = directory; }
    // Set by the schedule editor; until then a click in the chart is only logged.
    void setChartEditorOpener(ChartEditorOpener opener) { m_chartEditorOpener = std::move(opener); }
    // The weekday mask of the schedule's days, and of the days after them, as text.
    static QString getBinaryForWeekdays(const Action &action);
    static QString getShiftedBinaryForWeekdays(const Action &action);
    static bool actionCrossesMidnight(const Action &action) { return action.crossesMidnight(); }
    // The per-lamp schedules that `action` stands for: itself for one lamp, a copy per
    // member of a group, location or tag, a copy per lamp entry a preset applies to.
    ActionList breakDownActionForRendering(const std::shared_ptr<Action> &action) const;
    // The event table, built on the first request after it was cleared; nothing while
    // no enabled schedule yields an event.
    const std::optional<RenderedEvents> &getRenderedEvents();
    const std::optional<RenderedEvents> &renderedEvents() const { return m_renderedEvents; }
    // The schedules changed in a way the chart shows: the table is built anew when next asked.
    void clearRenderedEvents() { m_renderedEvents.reset(); }

    int numberOfRowsInGanttChart(const qvGanttChart *chart) override;
    int numberOfColumnsInGanttChart(const qvGanttChart *chart) override;
    QString qvGanttChartTitleForRow(const qvGanttChart *chart, int row) override;
    ChartBlockList qvGanttChartDataForRow(const qvGanttChart *chart, int row) override;
    void clickInGantChartBlock(const std::shared_ptr<qvGanttChartBlock> &block) override;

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
    ActionList membersOfGroup(const std::shared_ptr<Action> &action) const;
    ActionList lampsOfPreset(const std::shared_ptr<Action> &action) const;

    UserDefaults &m_defaults;
    ScheduleList m_list;
    SystemScheduleClock m_systemClock;
    const ScheduleClock *m_clock;
    Scheduler m_scheduler;
    SunTimesKeeper m_sunTimes;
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


    const ScheduleLampDirectory *m_lampDirectory = nullptr;
    ChartEditorOpener m_chartEditorOpener;
    std::optional<RenderedEvents> m_renderedEvents;
};
