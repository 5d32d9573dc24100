#include "schedules/ScheduleManager.h"

#include "app/AppPopover.h"
#include "colour/RBColorWell.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "panel/MessageBoxAlertPresenter.h"
#include "schedules/ScheduleEditorView.h"
#include "schedules/ScheduleTableModel.h"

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
    connect(&m_list, &ScheduleList::aboutToReload, this, &ScheduleManager::endEditingWithoutCommit);
    buildWindow();
}

ScheduleManager::~ScheduleManager()
{
    // The window's widgets go before this object: they report to it no more.
    m_popover->removeEventFilter(this);
    m_scheduleWindow->removeEventFilter(this);
    m_scheduleWindow.reset();
}

void ScheduleManager::setTargets(ScheduleTargets *targets)
{
    m_targets = targets;
    m_scheduler.setTargets(targets);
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
    // With another colour picker chosen the editor has no colour well; otherwise the
    // well reports its colour here.
    if (m_defaults.integerForKey(RBColorWell::ColourPickerTypeKey) != 0)
        m_editorView->removeColourWell();
    else if (RBColorWell *well = m_editorView->controls().colourWell)
        well->setFilteredTarget(this);
}

void ScheduleManager::endEditingWithoutCommit()
{
    if (m_newItemState)
        m_list.dropNewAction();
    m_currentItem.reset();
    m_newItemState.reset();
}
