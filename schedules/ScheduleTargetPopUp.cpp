#include "schedules/ScheduleTargetPopUp.h"

#include "engine/EngineRoom.h"
#include "engine/RecordKeys.h"
#include "foundation/Log.h"
#include "presets/PresetRecord.h"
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

// A missing item keeps the title of the target it stands for; its tag, when it was
// known, stays under the tag's role.
constexpr int MissingTitleRole = Qt::UserRole + 1;

const QString MissingSuffix = u" (missing)"_s;

// What kind of target a title names: its text up to ": ".
QString kindOfTitle(const QString &title)
{
    return title.left(title.indexOf(u": "_s));
}

// Appends and selects a missing item for the target titled `title`.
void selectMissing(QComboBox &popUp, const QString &title, const QVariant &tag)
{
    popUp.addItem(title + MissingSuffix, tag);
    const int index = popUp.count() - 1;
    popUp.setItemData(index, title, MissingTitleRole);
    popUp.setCurrentIndex(index);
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

void refill(QComboBox &popUp, const QList<Item> &items)
{
    const int selected = popUp.currentIndex();
    if (selected < 0) {
        populate(popUp, items);
        return;
    }
    const bool missing = isMissingItem(popUp, selected);
    const QString title = missing ? popUp.itemData(selected, MissingTitleRole).toString() : popUp.itemText(selected);
    const QVariant tag = popUp.itemData(selected);
    populate(popUp, items);
    // By kind and tag, as a renamed target keeps its tag; a missing item whose tag was
    // never known comes back by its title.
    for (int i = 0; i < popUp.count(); ++i) {
        const QString itemTitle = popUp.itemText(i);
        const bool same = tag.isValid() ? kindOfTitle(itemTitle) == kindOfTitle(title) && popUp.itemData(i) == tag
                                        : itemTitle == title;
        if (same) {
            popUp.setCurrentIndex(i);
            return;
        }
    }
    selectMissing(popUp, title, tag);
}

qint64 tagOfItem(const QComboBox &popUp, int index)
{
    return popUp.itemData(index).toLongLong();
}

bool isMissingItem(const QComboBox &popUp, int index)
{
    return popUp.itemData(index, MissingTitleRole).isValid();
}

void applySelection(const QComboBox &popUp, Action &action, const ScheduleTargets *targets)
{
    const int index = popUp.currentIndex();
    if (index < 0)
        return;
    if (isMissingItem(popUp, index)) {
        logLine(LogLevel::Ordinary, u"%1 is not known now; the schedule keeps it as its target"_s.arg(
                                        popUp.itemData(index, MissingTitleRole).toString()));
        return;
    }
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
    // A missing item belongs to the schedule shown before.
    for (int i = popUp.count() - 1; i >= 0; --i) {
        if (isMissingItem(popUp, i))
            popUp.removeItem(i);
    }
    QString lamp = action.objectForKey(ActionKeys::Lamp).toString();
    if (lamp.isEmpty())
        return;
    if (lamp == u"group: all"_s) {
        lamp = AllLampsTitle;
        action.setObjectForKey(lamp, ActionKeys::Lamp);
    }
    int index = popUp.findText(lamp, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A stored group target may name a tag of that name.
    if (lamp.startsWith(u"group"_s) && lamp.size() >= 8) {
        const int tag = popUp.findText(u"tag: "_s + lamp.mid(7), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (tag >= 0)
            index = tag;
    }
    if (index >= 0) {
        popUp.setCurrentIndex(index);
        return;
    }
    // Not listed (yet): a lamp that has not answered, a renamed group. The schedule
    // keeps it; a preset's tag is its identifier.
    const PlistValue lampID = action.objectForKey(ActionKeys::LampID);
    const bool preset = lamp.startsWith(u"preset"_s) && lampID.type() == PlistValue::Type::Integer;
    selectMissing(popUp, lamp, preset ? QVariant::fromValue(lampID.toInteger()) : QVariant());
}

} // namespace ScheduleTargetPopUp
