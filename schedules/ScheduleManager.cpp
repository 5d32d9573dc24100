#include "schedules/ScheduleManager.h"

#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "panel/MessageBoxAlertPresenter.h"
#include "schedules/ScheduleTableModel.h"

#include <QTableView>

using namespace Qt::StringLiterals;

ScheduleManager::ScheduleManager(UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_list(defaults)
    , m_clock(&m_systemClock)
    , m_scheduler(m_list, defaults, *m_clock)
    , m_sunTimes(m_list, defaults, *m_clock)
    , m_chart(m_list, defaults)
{
    buildWindow();
}

ScheduleManager::~ScheduleManager()
{
    // The window's widgets go before this object: they report to it no more.
    m_scheduleWindow->removeEventFilter(this);
    m_editor.reset();
    m_scheduleWindow.reset();
}

void ScheduleManager::setTargets(ScheduleTargets *targets)
{
    m_scheduler.setTargets(targets);
    m_editor->setTargets(targets);
}

void ScheduleManager::setAlerts(WeakDelegate<AlertPresenter> alerts)
{
    m_alerts = alerts;
    m_editor->setAlerts(alerts);
}

void ScheduleManager::setClock(const ScheduleClock *clock)
{
    m_clock = clock ? clock : &m_systemClock;
    m_scheduler.setClock(*m_clock);
    m_sunTimes.setClock(*m_clock);
}

void ScheduleManager::awakeFromNib()
{
    if (!m_list.load())
        return;
    m_scheduler.constructList();
    m_sunTimes.checkSunTimesAtLaunch();
    m_editor->awakeFromNib();
}

void ScheduleManager::create()
{
    showScheduleWindow();
    m_editor->create(m_tableView->viewport());
}

void ScheduleManager::edit()
{
    const int row = selectedRow();
    const ActionList &list = m_list.collection();
    if (row < 0 || row >= list.size())
        return;
    m_editor->finish();
    m_editor->openEditorForAction(list.at(row),
                                  m_tableView->visualRect(m_tableModel->index(row, 0))
                                      .united(m_tableView->visualRect(
                                          m_tableModel->index(row, m_tableModel->columnCount() - 1))),
                                  m_tableView->viewport());
}
