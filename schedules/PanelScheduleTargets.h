#pragma once

#include "schedules/ScheduleLampDirectory.h"
#include "schedules/ScheduleTargets.h"

#include <functional>

class EngineRoom;
class ManualController;

// The schedules' targets in the running application: the engine's commands, the main
// controller's strips, and the preset recall handed in by whoever owns the presets.
// The engine's groups and the strips' settings also serve the timeline chart.
class PanelScheduleTargets final : public ScheduleTargets, public ScheduleLampDirectory
{
    Q_DISABLE_COPY_MOVE(PanelScheduleTargets)

public:
    PanelScheduleTargets(EngineRoom &engine, ManualController &controller);

    // Recalls the preset at a position of "presets"; until one is set, preset
    // schedules only log that they could not be applied.
    void setPresetRecall(std::function<void(int)> recall) { m_presetRecall = std::move(recall); }

    void lampOn(const QString &lampID, bool on) override;
    void groupOn(const QString &groupID, bool on) override;
    void sendSettingsToLamp(const PlistDict &settings, const QString &lampID) override;
    void sendSettingsToGroup(const PlistDict &settings, const QString &groupID) override;
    void implementPreset(int position) override;
    bool startEffectOnStrip(const QString &stripID, const QString &effectName) override;
    ScheduleTargetLists targetLists() const override;
    std::optional<QString> stripStyleIDforIntTag(qint64 tag) const override;

    std::optional<PlistArray> lightsArrayForGroup(const QString &groupID) const override;
    std::optional<PlistDict> getSettingsForLampID(const QString &lampID) const override;

private:
    EngineRoom &m_engine;
    ManualController &m_controller;
    std::function<void(int)> m_presetRecall;
};
