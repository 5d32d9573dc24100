#pragma once

#include "scripting/RBScrGroup.h"
#include "scripting/RBScrLamp.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class ManualController;
class PresetController;
class UserDefaults;

// What scripts reach of the application: its "lamps" and "groups", standing for the
// control strips the panel shows, and the command that applies a preset by name or
// switches every lamp on, off or blinks them.
//
// The answers are cached until the panel drops them (it does whenever it places its
// strips anew and whenever lamp strips are updated); an absent or empty cache is made
// anew from the strips then on the panel at the next access. Main thread only.
class ScriptingModel final
{
public:
    using Lamps = QList<std::shared_ptr<RBScrLamp>>;
    using Groups = QList<std::shared_ptr<RBScrGroup>>;

    ScriptingModel(ManualController &controller, PresetController &presets, UserDefaults &defaults);
    Q_DISABLE_COPY_MOVE(ScriptingModel)

    // One object per lamp and zone strip, in display order.
    const Lamps &getLamps();
    // One object per group, location, tag and all-lamps strip, in display order. The
    // all-lamps group's lamps are the objects getLamps() gives; any other group's are
    // new objects for the strips of its member lamps.
    const Groups &getGroups();

    const std::optional<Lamps> &scriptingLampsArray() const { return m_scriptingLampsArray; }
    void setScriptingLampsArray(std::optional<Lamps> lamps) { m_scriptingLampsArray = std::move(lamps); }
    const std::optional<Groups> &scriptingGroupsArray() const { return m_scriptingGroupsArray; }
    void setScriptingGroupsArray(std::optional<Groups> groups) { m_scriptingGroupsArray = std::move(groups); }
    void dropCaches();

    // The script command: logs its text (verbosity 1 and above) and applies it.
    int performDirectParameterCommand(const QString &parameter);
    // The first stored preset named exactly `name`, else "All on", "All off" or "All
    // blink": 1 when one of them was done, otherwise 0 (and a log line).
    int implementPresetFromScript(const QString &name);

private:
    ManualController &m_controller;
    PresetController &m_presets;
    UserDefaults &m_defaults;
    std::optional<Lamps> m_scriptingLampsArray;
    std::optional<Groups> m_scriptingGroupsArray;
};
