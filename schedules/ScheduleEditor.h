#pragma once

#include "colour/ColourPickerInterface.h"
#include "colour/FilteredTarget.h"
#include "colour/PopoverInterface.h"
#include "foundation/AlertPresenter.h"
#include "foundation/PlistValue.h"
#include "foundation/WeakDelegate.h"

#include <QObject>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Action;
class ActionWindowController;
class AppPopover;
class QLineEdit;
class QWidget;
class ScheduleEditorView;
class ScheduleList;
class ScheduleTargets;
class SunTimesKeeper;
class UserDefaults;

// The schedule editor: one schedule of the list at a time in the editor's controls,
// shown in a pop-over beside the schedule it edits; the coupling of its controls, the
// checks before the pop-over closes, the commit into the list and the warnings after
// it. Main thread only.
class ScheduleEditor final : public QObject, public FilteredTarget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScheduleEditor)

public:
    // How the editor links on and off times to sunset and sunrise: 0 on at sunset.
    inline static const QString DayOrNightKey = QStringLiteral("dayornight");

    // The pop-over belongs to `window`, the schedule window. `list`, `sunTimes` and
    // `defaults` must outlive the editor.
    ScheduleEditor(ScheduleList &list, SunTimesKeeper &sunTimes, UserDefaults &defaults, QWidget *window,
                   QObject *parent = nullptr);
    ~ScheduleEditor() override;

    // Not owned: what the target pop-up lists, and what its items' tags name.
    void setTargets(const ScheduleTargets *targets) { m_targets = targets; }
    // Where the warnings after a commit are given; none without it.
    void setAlerts(WeakDelegate<AlertPresenter> alerts) { m_alerts = alerts; }
    // Starts location services, for a schedule the editor links to sunrise and sunset.
    void setLocationManagerStarter(std::function<void()> start) { m_startLocationManager = std::move(start); }
    // The shared colour-picker pop-over and picker that the editor's colour well shows.
    void setColourwellPopover(WeakDelegate<PopoverInterface> popover);
    void setColourPicker(WeakDelegate<ColourPickerInterface> picker);
    // At start: with another colour picker chosen the editor has no colour well;
    // otherwise the well reports its colour here.
    void awakeFromNib();

    ScheduleEditorView *editorView() const { return m_editorView; }
    AppPopover *editorPopover() const { return m_popover; }
    ActionWindowController &layoutController() const { return *m_layoutController; }
    const std::shared_ptr<Action> &currentItem() const { return m_currentItem; }

    // Refills the target pop-up from the targets' lamps, groups, locations and tags and
    // the stored presets.
    void populateLampsPopUp();
    // Edits a new schedule, listed at once, in the pop-over beside `view`, committing
    // the schedule edited before.
    void create(QWidget *view);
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
    // No schedule is edited any more; a new one never committed leaves the list.
    void endEditingWithoutCommit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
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

    ScheduleList &m_list;
    SunTimesKeeper &m_sunTimes;
    UserDefaults &m_defaults;
    const ScheduleTargets *m_targets = nullptr;
    WeakDelegate<AlertPresenter> m_alerts;
    std::function<void()> m_startLocationManager;
    ScheduleEditorView *m_editorView;
    ActionWindowController *m_layoutController;
    AppPopover *m_popover;
    std::shared_ptr<Action> m_currentItem;
    // The editor as setItem() left it for a schedule made by create(): one committed
    // unchanged is dropped again.
    std::optional<EditorState> m_newItemState;
};
