/*
 * Turns the panel's strips into script-facing objects on demand and runs the text command scripts
 * send. Building the groups can build the lamps too, because the all-lamps group borrows the list
 * getLamps() keeps. Both getters return references into the caches, so a caller must not hold one
 * across dropCaches() or a setter. A command is matched against the stored presets before the
 * three fixed names.
 */
#include "scripting/ScriptingModel.h"

#include "foundation/Log.h"
#include "panel/LampControlStrip.h"
#include "panel/ManualController.h"
#include "presets/PresetController.h"
#include "presets/PresetRecord.h"

using namespace Qt::StringLiterals;

ScriptingModel::ScriptingModel(ManualController &controller, PresetController &presets, UserDefaults &defaults)
    : m_controller(controller), m_presets(presets), m_defaults(defaults)
{
}

const ScriptingModel::Lamps &ScriptingModel::getLamps()
{
    // An empty list counts as not built, so a call made before the panel has strips does not pin
    // an empty answer.
    if (!m_scriptingLampsArray || m_scriptingLampsArray->isEmpty()) {
        Lamps lamps;
        for (LampControlStrip *strip : m_controller.collection()) {
            if (!strip->isGroup())
                lamps.append(std::make_shared<RBScrLamp>(strip));
        }
        m_scriptingLampsArray = std::move(lamps);
    }
    return *m_scriptingLampsArray;
}

const ScriptingModel::Groups &ScriptingModel::getGroups()
{
    if (!m_scriptingGroupsArray || m_scriptingGroupsArray->isEmpty()) {
        Groups groups;
        for (LampControlStrip *strip : m_controller.collection()) {
            if (!strip->isGroup())
                continue;
            Lamps members;
            // Copying the list copies shared pointers, so this group and the lamp list hold the
            // same lamp objects.
            if (strip->getID() == u"0"_s) {
                members = getLamps();
            } else {
                for (LampControlStrip *member : m_controller.getStripsInGroup(strip->getID()))
                    members.append(std::make_shared<RBScrLamp>(member));
            }
            groups.append(std::make_shared<RBScrGroup>(strip, std::move(members)));
        }
        m_scriptingGroupsArray = std::move(groups);
    }
    return *m_scriptingGroupsArray;
}

void ScriptingModel::dropCaches()
{
    // Both go together: a group list kept alone would still hold the lamp objects of the dropped
    // lamp list.
    m_scriptingLampsArray.reset();
    m_scriptingGroupsArray.reset();
}

int ScriptingModel::performDirectParameterCommand(const QString &parameter)
{
    logLine(LogLevel::Ordinary, u"The direct parameter is: '%1'"_s.arg(parameter));
    return implementPresetFromScript(parameter);
}

int ScriptingModel::implementPresetFromScript(const QString &name)
{
    // The presets pull-down lists the stored presets in this order.
    const PlistArray presets = PresetRecord::presetList(m_defaults);
    // The preset is applied by its position in this list, not by name. Of two presets with the
    // same name the earlier wins, and a stored preset named "All on" hides the built-in command.
    for (qsizetype i = 0; i < presets.size(); ++i) {
        if (presets.at(i).toDict().string(PresetRecord::nameKey) == name) {
            m_presets.implementPreset(static_cast<int>(i));
            return 1;
        }
    }
    if (name == u"All on"_s) {
        m_controller.allOn();
        return 1;
    }
    if (name == u"All off"_s) {
        m_controller.allOff();
        return 1;
    }
    if (name == u"All blink"_s) {
        m_controller.allBlink();
        return 1;
    }
    logLine(LogLevel::Error, u"unable to find preset %1"_s.arg(name));
    return 0;
}
