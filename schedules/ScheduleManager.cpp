#include "schedules/ScheduleManager.h"

#include "app/AppPopover.h"
#include "colour/RBColorWell.h"
#include "engine/JsonReader.h"
#include "engine/RecordKeys.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "panel/MessageBoxAlertPresenter.h"
#include "platform/WebFetch.h"
#include "schedules/ScheduleClock.h"
#include "schedules/ScheduleEditorView.h"
#include "schedules/ScheduleTableModel.h"
#include "schedules/ScheduleTime.h"
#include "schedules/WakeNotifier.h"

using namespace Qt::StringLiterals;

ScheduleManager::ScheduleManager(UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_list(defaults)
    , m_systemClock(std::make_unique<SystemScheduleClock>())
    , m_clock(m_systemClock.get())
    , m_sunTimesTimeout(WebFetch::DefaultTimeout)
{
    // A run-loop timer that also fires while a menu is open or a drag is tracked (Qt's
    // nested event loops serve it); precise, as a coarse timer may be minutes off over
    // a day.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ScheduleManager::timerFired);
    connect(&m_list, &ScheduleList::timesChanged, this, &ScheduleManager::constructList);
    connect(&m_list, &ScheduleList::actionsChanged, this, &ScheduleManager::clearRenderedEvents);
    connect(&m_list, &ScheduleList::aboutToReload, this, &ScheduleManager::endEditingWithoutCommit);
    buildWindow();
    // The daily check needs no precision; a coarse hourly timer lets the system batch it.
    m_dailyTimer.setInterval(DailyCheckInterval);
    connect(&m_dailyTimer, &QTimer::timeout, this, &ScheduleManager::checkDailyTimes);
}

ScheduleManager::~ScheduleManager()
{
    // The window's widgets go before this object: they report to it no more.
    m_popover->removeEventFilter(this);
    m_scheduleWindow->removeEventFilter(this);
    m_scheduleWindow.reset();
}

void ScheduleManager::setClock(const ScheduleClock *clock)
{
    m_clock = clock ? clock : m_systemClock.get();
    // A clock of its own: the old one's readings say nothing of sleeps on this one.
    m_drift = {};
}

void ScheduleManager::watchWake(const WakeNotifier &notifier)
{
    connect(&notifier, &WakeNotifier::woke, this, &ScheduleManager::makeWake);
}

void ScheduleManager::awakeFromNib()
{
    if (!m_list.load())
        return;
    constructList();
    checkSunTimesAtLaunch();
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

std::optional<int> ScheduleManager::stringToNumber(const QString &text)
{
    return ScheduleTime::minuteOfDay(text);
}

std::optional<QString> ScheduleManager::effectNameFromID(const QString &effectID) const
{
    return Action::effectNameFromID(m_defaults, effectID);
}

std::optional<QString> ScheduleManager::effectIDFromName(const QString &name) const
{
    return Action::effectIDFromName(m_defaults, name);
}

PlistDict ScheduleManager::colourSettingsFromAction(const Action &action)
{
    // Schedules count saturation, the settings whiteness.
    PlistDict settings;
    if (const PlistValue colour = action.objectForKey(ActionKeys::Colour); !colour.isNull())
        settings.insert(RecordKeys::colourKey, colour.toReal());
    if (const PlistValue brightness = action.objectForKey(ActionKeys::Brightness); !brightness.isNull())
        settings.insert(RecordKeys::brightnessKey, brightness.toReal());
    settings.insert(RecordKeys::saturationKey, 255.0 - action.objectForKey(ActionKeys::Saturation).toReal());
    if (const PlistValue warmth = action.objectForKey(ActionKeys::Warmth); !warmth.isNull())
        settings.insert(RecordKeys::warmthKey, warmth.toReal());
    return settings;
}
