/*
 * Carries out what schedules ask for by passing it on: switching and settings go to the engine,
 * effects to the controller's strips, and presets to a callback set from outside. The lists and
 * settings that the schedule code looks up come from the same engine and controller, and nothing
 * is cached here, so each question is answered from their present state.
 */
#include "schedules/PanelScheduleTargets.h"

#include "engine/EngineRoom.h"
#include "foundation/Log.h"
#include "panel/LampControlStrip.h"
#include "panel/ManualController.h"

using namespace Qt::StringLiterals;

// Both are kept by reference and must outlive this object.
PanelScheduleTargets::PanelScheduleTargets(EngineRoom &engine, ManualController &controller)
    : m_engine(engine)
    , m_controller(controller)
{
}

void PanelScheduleTargets::lampOn(const QString &lampID, bool on)
{
    m_engine.lampOn(lampID, on);
}

void PanelScheduleTargets::groupOn(const QString &groupID, bool on)
{
    m_engine.groupOn(groupID, on);
}

void PanelScheduleTargets::sendSettingsToLamp(const PlistDict &settings, const QString &lampID)
{
    m_engine.sendSettingsToLamp(settings, lampID);
}

void PanelScheduleTargets::sendSettingsToGroup(const PlistDict &settings, const QString &groupID)
{
    m_engine.sendSettingsToGroup(settings, groupID);
}

void PanelScheduleTargets::implementPreset(int position)
{
    // An empty std::function throws when called, so a recall that was not set is logged and
    // skipped.
    if (!m_presetRecall) {
        logLine(LogLevel::Ordinary, u"presets cannot be recalled; preset %1 not applied"_s.arg(position));
        return;
    }
    m_presetRecall(position);
}

bool PanelScheduleTargets::startEffectOnStrip(const QString &stripID, const QString &effectName)
{
    // A lamp's strip takes precedence; a group's is looked up only if no lamp strip has the ID.
    // False tells the caller that no strip was found and no effect was started.
    LampControlStrip *strip = m_controller.getStripWithID(stripID);
    if (!strip)
        strip = m_controller.getGroupStripWithID(stripID);
    if (!strip)
        return false;
    strip->implementEffect(effectName);
    return true;
}

ScheduleTargetLists PanelScheduleTargets::targetLists() const
{
    // The lists are matched by position, so their order must be that of the fields in
    // ScheduleTargetLists.
    return {m_engine.lightsArray(), m_engine.groupsArray(), m_engine.locationssArray(), m_engine.tagsArray()};
}

std::optional<QString> PanelScheduleTargets::stripStyleIDforIntTag(qint64 tag) const
{
    return m_engine.stripStyleIDforIntTag(tag);
}

std::optional<PlistArray> PanelScheduleTargets::lightsArrayForGroup(const QString &groupID) const
{
    return m_engine.lightsArrayForGroup(groupID);
}

std::optional<PlistDict> PanelScheduleTargets::getSettingsForLampID(const QString &lampID) const
{
    return m_controller.getSettingsForLampID(lampID);
}
