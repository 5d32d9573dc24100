/*
 * Builds the schedule parts around one shared list and routes the window's create, edit and delete
 * requests to the editor and the list. Clock, targets and alert presenter are passed on to the
 * parts that use them. At start the list is loaded first; the scheduler, the check of the sun
 * times and the editor follow only when that succeeds.
 */
#include "schedules/ScheduleManager.h"

#include <QTableView>

using namespace Qt::StringLiterals;

// Members are initialised in the order of their declaration, so m_clock already points at
// m_systemClock when the scheduler and the sun times are given *m_clock.
ScheduleManager::ScheduleManager(UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_list(defaults)
    , m_clock(&m_systemClock)
    , m_scheduler(m_list, defaults, *m_clock)
    , m_sunTimes(m_list, defaults, *m_clock)
    , m_chart(m_list, defaults)
    , m_window(m_list, m_chart, defaults)
    , m_alerts(&m_window)
    , m_editor(m_list, m_sunTimes, defaults, &m_window)
{
    m_editor.setAlerts(m_alerts.presenter());
    connect(&m_window, &ScheduleWindow::createRequested, this, &ScheduleManager::create);
    connect(&m_window, &ScheduleWindow::editRequested, this, &ScheduleManager::edit);
    connect(&m_window, &ScheduleWindow::deleteRequested, this, &ScheduleManager::deleteSchedule);
    m_chart.setChartEditorOpener([this](const std::shared_ptr<Action> &action, QWidget *chart, const QRectF &frame,
                                        Qt::Edge edge) { m_editor.openEditorForAction(action, frame, chart, edge); });
}

ScheduleManager::~ScheduleManager() = default;

void ScheduleManager::setTargets(ScheduleTargets *targets)
{
    m_scheduler.setTargets(targets);
    m_editor.setTargets(targets);
}

void ScheduleManager::setClock(const ScheduleClock *clock)
{
    // Null brings the computer's clock back, so m_clock is never null and can be dereferenced for
    // both parts below.
    m_clock = clock ? clock : &m_systemClock;
    m_scheduler.setClock(*m_clock);
    m_sunTimes.setClock(*m_clock);
}

void ScheduleManager::setAlerts(WeakDelegate<AlertPresenter> alerts)
{
    m_alerts.setPresenter(alerts);
    m_editor.setAlerts(m_alerts.presenter());
}

void ScheduleManager::awakeFromNib()
{
    if (!m_list.load())
        return;
    m_scheduler.constructList();
    m_sunTimes.checkSunTimesAtLaunch();
    m_editor.awakeFromNib();
}

void ScheduleManager::create()
{
    m_window.showScheduleWindow();
    m_editor.create(m_window.tableView()->viewport());
}

void ScheduleManager::edit()
{
    const int row = m_window.selectedRow();
    const ScheduleList::ActionList &list = m_list.collection();
    if (row < 0 || row >= list.size())
        return;
    m_editor.finish();
    m_editor.openEditorForAction(list.at(row), m_window.rectOfRow(row), m_window.tableView()->viewport());
}

void ScheduleManager::deleteSchedule()
{
    const int row = m_window.selectedRow();
    if (row < 0 || row >= m_list.collection().size())
        return;
    // Held by pointer rather than by row: the action stays alive while editing ends and the
    // question is open, and the removal does not depend on its row staying the same.
    const std::shared_ptr<Action> selected = m_list.collection().at(row);
    m_editor.endEditingWithoutCommit();
    // A new schedule never committed goes without asking: nothing of it was stored.
    if (!m_list.collection().contains(selected))
        return;
    AlertPresenter *presenter = m_alerts.get();
    // Without a presenter nobody can agree, so nothing is deleted.
    if (!presenter)
        return;
    const int answer = presenter->runModalAlert(
        u"Delete schedule"_s,
        u"are you sure you want to remove the schedule %1"_s.arg(selected->objectForKey(ActionKeys::Name).toString()),
        {u"OK"_s, u"Cancel"_s}, 1); // Return keeps it
    if (answer != 0)
        return;
    // The scheduler is aimed anew, whatever was drawn from the list is dropped, and the
    // store follows at once, so that an export made now leaves the schedule out.
    m_list.removeAction(selected.get());
    m_list.saveActions();
}
