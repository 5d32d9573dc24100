#pragma once

#include "colour/ColourPickerInterface.h"
#include "colour/FilteredTarget.h"
#include "colour/PopoverInterface.h"
#include "foundation/AlertPresenter.h"
#include "foundation/PlistValue.h"
#include "foundation/WeakDelegate.h"
#include "schedules/Action.h"
#include "schedules/ScheduleRandom.h"
#include "schedules/ScheduleSlot.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class ActionWindowController;
class AppPopover;
class MessageBoxAlertPresenter;
class QLabel;
class QLineEdit;
class QTableView;
class QVBoxLayout;
class ScheduleClock;
class ScheduleEditorView;
class ScheduleKeyResponder;
class ScheduleTableModel;
class ScheduleTargets;
class UserDefaults;
class WakeNotifier;

// The owner of the schedules and their scheduler. It keeps the schedule list, stores it
// under "Orbisan actions", and keeps one timer aimed at the next local date and minute
// at which any schedule has a time; when it fires, the schedules due then are carried
// out through the targets. Main thread only.
//
// Each due minute is carried out once: the scheduler remembers the last minute it
// fired, a timer that fires early is aimed again, and one that fires late (by up to
// LateLimitSecs) still carries out what was due. Minutes that passed while the
// computer slept are not made up at wake.
//
// It also runs the schedule window: the list as a table, and the editor, shown in a
// pop-over beside the schedule it edits.
class ScheduleManager final : public QObject, public FilteredTarget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScheduleManager)

public:
    using ActionList = QList<std::shared_ptr<Action>>;

    // The longest a firing may come after its minute began and still be carried out.
    static constexpr qint64 LateLimitSecs = 5 * 60;

    explicit ScheduleManager(UserDefaults &defaults, QObject *parent = nullptr);
    ~ScheduleManager() override;

    // ---- what it works with ----
    // Not owned; without targets nothing is carried out (the firing is only logged).
    void setTargets(ScheduleTargets *targets) { m_targets = targets; }
    // Not owned; must outlive this object. The computer's clock until one is set.
    void setClock(const ScheduleClock *clock);
    const ScheduleClock &clock() const { return *m_clock; }
    // The generator that new schedules vary their times with.
    void setRandom(ScheduleRandom random) { m_random = std::move(random); }
    // Re-aims whenever `notifier` tells of a wake.
    void watchWake(const WakeNotifier &notifier);

    // Whether a schedule follows sunrise or sunset, so that the position is needed.
    bool requiresLocationManager() const { return false; }
    // The shared colour-picker pop-over and picker that the editor's colour well shows.
    void setColourwellPopover(WeakDelegate<PopoverInterface> popover);
    void setColourPicker(WeakDelegate<ColourPickerInterface> picker);
    // Where the deletion question and the editor's warnings are asked; a message box
    // over the schedule window unless set.
    void setAlerts(WeakDelegate<AlertPresenter> alerts) { m_alerts = alerts; }
    // Starts location services and fetches the day's sunrise and sunset, for a schedule
    // linked to them; the editor then shows the stored "sunrise" and "sunset".
    void setSunTimesRequest(std::function<void()> request) { m_sunTimesRequest = std::move(request); }

    // ---- the schedule window ----
    void showScheduleWindow();
    QWidget *scheduleWindow() const { return m_scheduleWindow.get(); }
    QTableView *tableView() const { return m_tableView; }
    ScheduleTableModel *tableModel() const { return m_tableModel; }
    QLabel *statusLine() const { return m_status; }
    // Places the timeline chart under the list.
    void setChartView(QWidget *chart);
    // Refills the editor's target pop-up from the targets' lamps, groups, locations and
    // tags and the stored presets.
    void populateLampsPopUp();
    // New schedule, edit the selected row (also its double-click), delete the selected
    // row once the user agrees (also its delete keys).
    void create();
    void edit();
    void deleteSchedule();
    // The "enabled" cell of `row` was clicked.
    void toggleEnabled(int row);

    // ---- the editor ----
    ScheduleEditorView *editorView() const { return m_editorView; }
    AppPopover *editorPopover() const { return m_popover; }
    ActionWindowController &layoutController() const { return *m_layoutController; }
    const std::shared_ptr<Action> &currentItem() const { return m_currentItem; }
    // Edits `action` in the pop-over beside `rect` of `view` (a block of the chart, say),
    // committing the schedule edited before.
    void openEditorForAction(const std::shared_ptr<Action> &action, const QRectF &rect, QWidget *view);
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
    // At start, once: loads the stored list and aims the timer.
    void awakeFromNib();
    const ActionList &collection() const { return m_collection; }
    // A new schedule with the initial values, not yet in the list.
    std::shared_ptr<Action> newAction() const;
    std::shared_ptr<Action> actionWithDictionary(const PlistDict &record) const;
    // Each change of the list, or of a schedule's times through actionsEdited(),
    // re-aims the timer and emits actionsChanged().
    void addAction(std::shared_ptr<Action> action);
    void removeAction(const Action *action);
    void actionsEdited();
    // Stores the list under "Orbisan actions"; replaces it from there (after an import).
    void saveActions();
    void reloadActions();

    // ---- the scheduler ----
    // Rebuilds the list of minutes and aims the timer at the next due one.
    void constructList();
    // Carries out the schedules due at the minute the timer was aimed at.
    void timerFired();
    // The computer woke: the aim is made anew.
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

Q_SIGNALS:
    // The list or a schedule's times changed: whatever was drawn from them is stale.
    void actionsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct DueItem
    {
        std::shared_ptr<Action> action;
        Action::Part part;
    };

    // Rebuilds the list of minutes; false, with no timer left, when it is empty.
    bool rebuildOrderedList();
    // Aims at the first slot after `after` that is not yet missed.
    void aimAfter(const ScheduleSlot &after);
    void stopTimer();
    bool isRelevant(const Action &action, Action::Part part, QDate slotDate) const;
    QList<DueItem> dueAt(const ScheduleSlot &slot) const;
    // Carries out one due part; false when a preset was recalled and the firing ends.
    bool carryOut(const DueItem &item, QDate slotDate);
    bool triggerPreset(const Action &action, const QString &lamp, const QString &lampID);
    void startEffect(const Action &action, const QString &lamp, const QString &lampID);
    void loadFromStore();
    void buildWindow();
    void showEditor(const QRectF &rect, QWidget *view);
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
    void colourWellChanged();
    void slidersChanged();
    int selectedRow() const;
    AlertPresenter *alerts() const;

    UserDefaults &m_defaults;
    std::unique_ptr<ScheduleClock> m_systemClock;
    const ScheduleClock *m_clock;
    ScheduleTargets *m_targets = nullptr;
    ScheduleRandom m_random;
    WeakDelegate<AlertPresenter> m_alerts;
    std::function<void()> m_sunTimesRequest;

    std::unique_ptr<QWidget> m_scheduleWindow;
    QVBoxLayout *m_windowColumn = nullptr;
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

    ActionList m_collection;
    bool m_loaded = false;
    QList<int> m_orderedList;
    QTimer m_timer;
    std::optional<ScheduleSlot> m_aimedSlot;
    QDateTime m_aimedAt;
    std::optional<ScheduleSlot> m_lastFired;
};
