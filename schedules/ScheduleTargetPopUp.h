#pragma once

#include "foundation/PlistValue.h"
#include "schedules/ScheduleTargets.h"

#include <QList>
#include <QString>

class Action;
class QComboBox;

// The schedule editor's target pop-up: every lamp, group, location and tag the engine
// knows, all lamps, and every preset, each item titled with its kind and label and
// tagged with its integer tag (a preset with its "integerId"). Titles may repeat;
// finding an item by title finds the first.
namespace ScheduleTargetPopUp {

struct Item
{
    QString title;
    qint64 tag = 0;
    bool operator==(const Item &) const = default;
};

inline const QString AllLampsTitle = QStringLiteral("group: All");

// The items, in order: lamps, groups, locations, tags, all lamps, presets.
QList<Item> items(const ScheduleTargetLists &lists, const PlistArray &presets);
// A preset's "integerId" read as an integer, else its "ID".
qint64 presetTag(const PlistDict &preset);

// Replaces the pop-up's items; its selection is not restored.
void populate(QComboBox &popUp, const QList<Item> &items);
// Replaces the pop-up's items keeping the selected target, for an editor that is open:
// the new item of the same kind and tag is selected, whatever its label is now; when
// there is none, the target is kept as a missing item.
void refill(QComboBox &popUp, const QList<Item> &items);
// The item's integer tag.
qint64 tagOfItem(const QComboBox &popUp, int index);
// Whether the item stands for a target the pop-up no longer lists. It is titled as the
// target was, with " (missing)" after it, and a commit leaves the schedule's target
// as it was.
bool isMissingItem(const QComboBox &popUp, int index);

// Writes the selected item into the schedule's "lamp", "preset", "group" and "lampid";
// with no item selected, or a missing one, nothing changes. A tag that names nothing
// `targets` knows leaves "lampid" as it was (and is logged).
void applySelection(const QComboBox &popUp, Action &action, const ScheduleTargets *targets);
// Selects the item of the schedule's "lamp" (a tag of the group's name before it);
// when no item has that title, selects a missing item for it, so that the schedule
// keeps its target. A schedule without a "lamp" leaves the selection as it is.
void selectTargetOf(QComboBox &popUp, Action &action);

} // namespace ScheduleTargetPopUp
