/*
 * Holds the schedules in memory and moves them to and from the user defaults as an array of
 * records. Edits change the collection first and then emit signals, so receivers already see the
 * new state. Apart from toggleEnabled(), the edits here don't write to the store; that takes a
 * call of saveActions(). One entry may be marked as new, which keeps it out of what is saved until
 * the mark is cleared.
 */
#include "schedules/ScheduleList.h"

#include "foundation/Log.h"
#include "foundation/UserDefaults.h"

#include <utility>

using namespace Qt::StringLiterals;

ScheduleList::ScheduleList(UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_random(sharedScheduleRandom())
{
}

ScheduleList::~ScheduleList() = default;

std::shared_ptr<Action> ScheduleList::newAction() const
{
    return std::make_shared<Action>(m_defaults, m_random);
}

std::shared_ptr<Action> ScheduleList::actionWithDictionary(const PlistDict &record) const
{
    return std::make_shared<Action>(record, m_defaults, m_random);
}

bool ScheduleList::load()
{
    if (m_loaded)
        return false;
    // Set before the signal, since saveActions() stores nothing while this is false.
    m_loaded = true;
    loadFromStore();
    Q_EMIT rowsChanged();
    return true;
}

void ScheduleList::addAction(std::shared_ptr<Action> action)
{
    if (!action)
        return;
    m_collection.append(std::move(action));
    actionsEdited();
}

void ScheduleList::removeAction(const Action *action)
{
    // Matches by identity, not content, so an equal schedule elsewhere in the list stays. An
    // action that isn't listed causes no signals.
    const auto removed = m_collection.removeIf([action](const auto &entry) { return entry.get() == action; });
    if (removed > 0)
        actionsEdited();
}

void ScheduleList::actionsEdited()
{
    Q_EMIT timesChanged();
    Q_EMIT actionsChanged();
}

void ScheduleList::toggleEnabled(int row)
{
    if (row < 0 || row >= m_collection.size())
        return;
    Action &action = *m_collection.at(row);
    const bool enabled = action.isEnabled();
    logLine(LogLevel::Packet, enabled ? u"unsetting enabled"_s : u"setting enabled"_s);
    action.setEnabled(!enabled);
    // The chart shows enabled schedules only; the scheduler checks "enabled" as it fires.
    Q_EMIT actionsChanged();
    saveActions();
}

void ScheduleList::addNewAction(std::shared_ptr<Action> action)
{
    // Copied before the move below, which leaves `action` empty. The marker and the list then
    // share one object, which is how isNewAction() recognises it.
    m_newAction = action;
    m_collection.append(std::move(action));
    Q_EMIT rowsChanged();
}

void ScheduleList::dropNewAction()
{
    if (!m_newAction)
        return;
    // The marker is cleared before rowsChanged(), so receivers find no new schedule, while the
    // local pointer keeps the object alive until they have run.
    const std::shared_ptr<Action> made = std::exchange(m_newAction, nullptr);
    m_collection.removeIf([&made](const auto &entry) { return entry == made; });
    Q_EMIT rowsChanged();
}

void ScheduleList::loadFromStore()
{
    m_collection.clear();
    const PlistArray stored = m_defaults.arrayForKey(ScheduleListKey);
    for (const PlistValue &entry : stored.values()) {
        if (!entry.isDict()) {
            logLine(LogLevel::Ordinary, u"A stored schedule is not a record and was left out"_s);
            continue;
        }
        m_collection.append(actionWithDictionary(entry.toDict()));
    }
}

bool ScheduleList::saveActions()
{
    // Before the list was loaded there is nothing of this run to store, and an empty
    // list must not replace the stored one.
    if (!m_loaded)
        return true;
    PlistArray records;
    for (const auto &action : std::as_const(m_collection)) {
        // A new schedule joins the store once kept: until then it holds only the
        // initial values, whatever the editor shows.
        if (isNewAction(action.get()))
            continue;
        records.append(action->getDictionary());
    }
    return m_defaults.setValue(ScheduleListKey, records);
}

void ScheduleList::reloadActions()
{
    // A later load() then does nothing, and saveActions() may write.
    m_loaded = true;
    // Has to come before the list is touched: receivers can still let go of a schedule that is in
    // it.
    Q_EMIT aboutToReload();
    m_newAction.reset();
    loadFromStore();
    actionsEdited();
}
