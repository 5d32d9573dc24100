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
#include "schedules/qvGanttChartDelegate.h"

#include <QDateTime>
#include <QGeoPositionInfo>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ActionWindowController;
class ChartPeriodControls;
class AppPopover;
class MessageBoxAlertPresenter;
class QGeoPositionInfoSource;
class QLabel;
class QLineEdit;
class QTableView;
class QVBoxLayout;
class QNetworkAccessManager;
class QWidget;
class qvGanttChart;
class ScheduleEditorView;
class ScheduleKeyResponder;
class ScheduleLampDirectory;
class ScheduleTableModel;
class ScheduleTargets;
class UserDefaults;
class WebFetch;

// The owner of the schedules: it keeps the schedule list (stored under "Orbisan
// actions") and the scheduler that carries the schedules out. Main thread only.
//
// It also keeps the day's sunrise and sunset for the schedules that follow the sun:
// the last reported position under "latitude" and "longitude", the times (local
// "HH:mm") under "sunrise" and "sunset", fetched from the sunrise/sunset web service
// without blocking. An hourly check fetches them anew at most once a day and moves
// every linked schedule to them; "dailyChecksLastPerformed" records the last check
// that succeeded, so a failed one is tried again the next hour.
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

    // Whether a schedule of the list, enabled or not, follows sunrise and sunset, so
    // that the position is needed.
    bool requiresLocationManager() const;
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

    // ---- sunrise and sunset ----
    enum class FetchOutcome {
        Stored,  // both times were read from a reply and stored
        Skipped, // the stored times are less than a day old and stand
        Failed,  // no position, no reply, or a reply without both times
    };
    Q_ENUM(FetchOutcome)
    using FetchDone = std::function<void(FetchOutcome)>;

    static constexpr std::chrono::hours DailyCheckInterval{1};
    static constexpr qint64 DaySecs = 86400;

    // Positions are taken from `source` (not owned) as it reports them.
    void watchPositionSource(QGeoPositionInfoSource *source);
    // A reported position; `previous` is the one reported before it, invalid for none.
    void locationManagerDidUpdateToLocation(const QGeoPositionInfo &location, const QGeoPositionInfo &previous);
    // A position the user entered, for computers where location services give none. It
    // is stored as a reported one would be, and the daily check runs at once with it.
    // False, with nothing stored, for coordinates off the globe.
    bool setManualLocation(double latitude, double longitude);

    // Fetches the day's times for the stored position and stores them; `done`, when
    // given, hears how it ended, on the main thread, possibly before this returns. A
    // fetch asked for while one is under way ends with it.
    void fetchSunriseSunetTimes(FetchDone done = {});
    bool isFetchingSunTimes() const;
    // Starts the hourly check (the first an hour from now); later calls do nothing.
    void adjustTimes();
    bool isAdjustingTimes() const { return m_dailyTimer.isActive(); }
    // One hourly check: once "dailyChecksLastPerformed" is more than a day old and a
    // position is stored, fetches the times; when that succeeds, every linked schedule is
    // switched on at sunset and off at sunrise, the list is stored and re-aimed, and the
    // check's date is stored.
    void checkDailyTimes();
    // Forgets when the daily check last succeeded, so that the next check and fetch run.
    void invalidateChecksLastPerformed();
    // The longest a fetch may take before it counts as failed.
    void setSunTimesTimeout(std::chrono::milliseconds timeout);

    // Why the last fetch of the times failed, when, and when the hourly check tries
    // again (nothing while no position is known); nothing once a fetch stored them.
    struct SunTimesFailure
    {
        QDateTime at;
        QString reason;
        std::optional<QDateTime> retryAt;
    };
    const std::optional<SunTimesFailure> &sunTimesFailure() const { return m_sunTimesFailure; }

Q_SIGNALS:
    // A fetch of the times ended, after whatever waited on it (a daily rewrite) ran.
    void sunTimesFetchFinished(ScheduleManager::FetchOutcome outcome);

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
    void storePosition(double latitude, double longitude);
    void checkSunTimesAtLaunch();
    // A fetch failed for `reason`; when `retried`, the hourly check tries again.
    void fetchFailed(const QString &reason, bool retried);
    void finishFetch(FetchOutcome outcome);
    void sunTimesArrived(const QString &request);
    void rewriteLinkedSchedules();
    ActionList membersOfGroup(const std::shared_ptr<Action> &action) const;
    ActionList lampsOfPreset(const std::shared_ptr<Action> &action) const;

    UserDefaults &m_defaults;
    ScheduleList m_list;
    SystemScheduleClock m_systemClock;
    const ScheduleClock *m_clock;
    Scheduler m_scheduler;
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


    QPointer<QGeoPositionInfoSource> m_positionSource;
    QGeoPositionInfo m_lastPosition;
    QNetworkAccessManager *m_network = nullptr; // made at the first fetch
    QPointer<WebFetch> m_sunTimesFetch;
    std::chrono::milliseconds m_sunTimesTimeout;
    QList<FetchDone> m_fetchWaiters;
    std::optional<SunTimesFailure> m_sunTimesFailure;
    QTimer m_dailyTimer;
    const ScheduleLampDirectory *m_lampDirectory = nullptr;
    ChartEditorOpener m_chartEditorOpener;
    std::optional<RenderedEvents> m_renderedEvents;
};
