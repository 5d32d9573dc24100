#include "schedules/ScheduleManager.h"

#include "colour/AppPopover.h"
#include "colour/MessageBoxAlertPresenter.h"
#include "colour/RBColorWell.h"
#include "engine/JsonReader.h"
#include "engine/RecordKeys.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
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
    , m_systemClock(std::make_unique<SystemScheduleClock>())
    , m_clock(m_systemClock.get())
    , m_random(sharedScheduleRandom())
    , m_sunTimesTimeout(WebFetch::DefaultTimeout)
{
    // A run-loop timer that also fires while a menu is open or a drag is tracked (Qt's
    // nested event loops serve it); precise, as a coarse timer may be minutes off over
    // a day.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ScheduleManager::timerFired);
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
    if (m_loaded)
        return;
    m_loaded = true;
    loadFromStore();
    m_tableModel->reload();
    constructList();
    checkSunTimesAtLaunch();
    // With another colour picker chosen the editor has no colour well; otherwise the
    // well reports its colour here.
    if (m_defaults.integerForKey(RBColorWell::ColourPickerTypeKey) != 0)
        m_editorView->removeColourWell();
    else if (RBColorWell *well = m_editorView->controls().colourWell)
        well->setFilteredTarget(this);
}

std::shared_ptr<Action> ScheduleManager::newAction() const
{
    return std::make_shared<Action>(m_defaults, m_random);
}

std::shared_ptr<Action> ScheduleManager::actionWithDictionary(const PlistDict &record) const
{
    return std::make_shared<Action>(record, m_defaults, m_random);
}

void ScheduleManager::addAction(std::shared_ptr<Action> action)
{
    if (!action)
        return;
    m_collection.append(std::move(action));
    actionsEdited();
}

void ScheduleManager::removeAction(const Action *action)
{
    const auto removed = m_collection.removeIf([action](const auto &entry) { return entry.get() == action; });
    if (removed > 0)
        actionsEdited();
}

void ScheduleManager::actionsEdited()
{
    clearRenderedEvents();
    constructList();
    Q_EMIT actionsChanged();
}

void ScheduleManager::loadFromStore()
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

bool ScheduleManager::saveActions()
{
    // Before the list was loaded there is nothing of this run to store, and an empty
    // list must not replace the stored one.
    if (!m_loaded)
        return true;
    PlistArray records;
    for (const auto &action : std::as_const(m_collection)) {
        // A new schedule joins the store once committed: until then it holds only the
        // initial values, whatever the editor shows.
        if (isUncommittedNewItem(action.get()))
            continue;
        records.append(action->getDictionary());
    }
    return m_defaults.setValue(ScheduleListKey, records);
}

void ScheduleManager::reloadActions()
{
    m_loaded = true;
    // A schedule being edited belongs to the list that was replaced.
    endEditingWithoutCommit();
    loadFromStore();
    actionsEdited();
}

bool ScheduleManager::isUncommittedNewItem(const Action *action) const
{
    return m_newItemState && m_currentItem.get() == action;
}

void ScheduleManager::endEditingWithoutCommit()
{
    if (m_newItemState) {
        const Action *made = m_currentItem.get();
        m_collection.removeIf([made](const auto &entry) { return entry.get() == made; });
    }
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
