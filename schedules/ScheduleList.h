#pragma once

#include "foundation/PlistValue.h"
#include "schedules/Action.h"
#include "schedules/ChartEvent.h"
#include "schedules/ScheduleRandom.h"

#include <QObject>

#include <memory>

class UserDefaults;

// The schedule list, in display order, and its store under "Orbisan actions". It tells
// of each change: timesChanged() when the list or a schedule's times changed, so that
// the scheduler aims anew, and actionsChanged() when whatever is drawn from the list is
// stale. Main thread only.
//
// A schedule the editor has just made is listed at once but stored only once it is
// kept; until then it is the list's new schedule, and only rowsChanged() tells of it.
class ScheduleList final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScheduleList)

public:
    using ActionList = ActionPtrList;

    // `defaults` must outlive the list and its schedules.
    explicit ScheduleList(UserDefaults &defaults, QObject *parent = nullptr);
    ~ScheduleList() override;

    // The generator that new schedules vary their times with.
    void setRandom(ScheduleRandom random) { m_random = std::move(random); }

    const ActionList &collection() const { return m_collection; }
    // A new schedule with the initial values, not yet in the list.
    std::shared_ptr<Action> newAction() const;
    std::shared_ptr<Action> actionWithDictionary(const PlistDict &record) const;

    // At start: the stored list, loaded once. False, with nothing done, when it was
    // loaded (or replaced by reloadActions()) before.
    bool load();
    // Each change of the list, or of a schedule's times through actionsEdited(), tells
    // timesChanged() and actionsChanged().
    void addAction(std::shared_ptr<Action> action);
    void removeAction(const Action *action);
    void actionsEdited();
    // The "enabled" box of `row` was clicked: the schedule is switched and the list
    // stored at once. The times are as they were; actionsChanged() tells of it.
    void toggleEnabled(int row);

    // A schedule just made, listed at the end; it is stored once kept, and leaves the
    // list again when dropped. One at a time.
    void addNewAction(std::shared_ptr<Action> action);
    void keepNewAction() { m_newAction.reset(); }
    void dropNewAction();
    bool isNewAction(const Action *action) const { return m_newAction && m_newAction.get() == action; }

    // Stores the list under "Orbisan actions", the new schedule left out (false when
    // the store could not save it); replaces it from there (after an import), the new
    // schedule dropped. A deletion and a switch of the "enabled" box are stored at once.
    bool saveActions();
    void reloadActions();

Q_SIGNALS:
    // The list changed, or the times of a schedule in it: the scheduler aims anew.
    void timesChanged();
    // The list or a schedule in it changed: whatever was drawn from them is stale.
    void actionsChanged();
    // The rows changed and nothing else: the list was loaded, or the new schedule
    // joined it or left it again.
    void rowsChanged();
    // reloadActions() is about to replace the list: a schedule being edited belongs to
    // the one that goes.
    void aboutToReload();

private:
    void loadFromStore();

    UserDefaults &m_defaults;
    ScheduleRandom m_random;
    ActionList m_collection;
    bool m_loaded = false;
    std::shared_ptr<Action> m_newAction;
};
