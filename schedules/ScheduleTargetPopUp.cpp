#include "schedules/ScheduleTargetPopUp.h"

#include "app/PresetRecord.h"
#include "engine/EngineRoom.h"
#include "engine/RecordKeys.h"
#include "foundation/Log.h"
#include "schedules/Action.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

namespace ScheduleTargetPopUp {

namespace {

void addRecords(QList<Item> &out, const std::optional<PlistArray> &records, const QString &prefix,
                qint64 (*tagOf)(const PlistDict &), const QString &labelKey = RecordKeys::labelKey)
{
    if (!records)
        return;
    for (const PlistValue &entry : records->values()) {
        const PlistDict record = entry.toDict();
        out.append({prefix + record.value(labelKey).toString(), tagOf(record)});
    }
}

} // namespace

qint64 presetTag(const PlistDict &preset)
{
    return preset.contains(PresetRecord::integerIdKey) ? preset.integer(PresetRecord::integerIdKey)
                                                      : preset.integer(PresetRecord::idKey);
}

QList<Item> items(const ScheduleTargetLists &lists, const PlistArray &presets)
{
    QList<Item> out;
    addRecords(out, lists.lamps, u"lamp: "_s, &EngineRoom::integerTagForLamp);
    addRecords(out, lists.groups, u"group: "_s, &EngineRoom::integerTagForGroup);
    addRecords(out, lists.locations, u"location: "_s, &EngineRoom::integerTagForLocation);
    addRecords(out, lists.tags, u"tag: "_s, &EngineRoom::integerTagForTag);
    out.append({AllLampsTitle, 0});
    addRecords(out, presets, u"preset: "_s, &presetTag, PresetRecord::nameKey);
    return out;
}

void populate(QComboBox &popUp, const QList<Item> &items)
{
    popUp.clear();
    for (const Item &item : items)
        popUp.addItem(item.title, QVariant::fromValue(item.tag));
}

qint64 tagOfItem(const QComboBox &popUp, int index)
{
    return popUp.itemData(index).toLongLong();
}

void applySelection(const QComboBox &popUp, Action &action, const ScheduleTargets *targets)
{
    const int index = popUp.currentIndex();
    if (index < 0)
        return;
    const QString title = popUp.itemText(index);
    const qint64 tag = tagOfItem(popUp, index);
    action.setObjectForKey(title, ActionKeys::Lamp);
    if (title.startsWith(u"preset"_s)) {
        action.setObjectForKey(true, ActionKeys::Preset);
        action.setObjectForKey(tag, ActionKeys::LampID);
        return;
    }
    action.setObjectForKey(false, ActionKeys::Preset);
    const bool group =
        title.startsWith(u"group"_s) || title.startsWith(u"location"_s) || title.startsWith(u"tag"_s);
    action.setObjectForKey(group, ActionKeys::Group);
    const std::optional<QString> lampID = targets ? targets->stripStyleIDforIntTag(tag) : std::nullopt;
    if (!lampID) {
        logLine(LogLevel::Error, u"unable to find old-style ID for %1 (tagged %2)"_s.arg(title).arg(tag));
        return;
    }
    action.setObjectForKey(*lampID, ActionKeys::LampID);
}

void selectTargetOf(QComboBox &popUp, Action &action)
{
    QString lamp = action.objectForKey(ActionKeys::Lamp).toString();
    if (lamp.isEmpty())
        return;
    if (lamp == u"group: all"_s) {
        lamp = AllLampsTitle;
        action.setObjectForKey(lamp, ActionKeys::Lamp);
    }
    if (const int index = popUp.findText(lamp, Qt::MatchExactly | Qt::MatchCaseSensitive); index >= 0)
        popUp.setCurrentIndex(index);
    // A stored group target may name a tag of that name.
    if (lamp.startsWith(u"group"_s) && lamp.size() >= 8) {
        if (const int index = popUp.findText(u"tag: "_s + lamp.mid(7), Qt::MatchExactly | Qt::MatchCaseSensitive); index >= 0)
            popUp.setCurrentIndex(index);
    }
}

} // namespace ScheduleTargetPopUp
