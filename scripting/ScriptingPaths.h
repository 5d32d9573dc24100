#pragma once

#include "scripting/ScriptingModel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// Where the scripting objects live on the bus. A lamp's path is made from its strip's
// identifier, a group's from its kind and identifier, so that a path a script keeps
// still finds the same strip after the panel has been rebuilt:
//   /org/glowmere/Glowmere/lamps/ID, /org/glowmere/Glowmere/groups/KIND_ID and, for the
//   member lamps of a group other than the all-lamps one, GROUP/lamps/ID.
// In ID every byte of the identifier's UTF-8 other than an ASCII letter or digit is
// written as _ and two lowercase hexadecimal digits, so any text gives a valid path.
namespace ScriptingPaths {

inline const QString root = QStringLiteral("/org/glowmere/Glowmere");

// One path element for any text; "_" for empty text.
QString elementFor(const QString &text);

// Every scripting object with its path, in the order of the application's lamps, then
// its groups and their member lamps. A path met twice keeps its first object.
struct Entry
{
    QString path;
    std::shared_ptr<ScriptingStrip> object;
    // The group's own record when the object is a group.
    std::shared_ptr<RBScrGroup> group;
};
QList<Entry> entries(ScriptingModel &model);

QString lampPath(const ScriptingStrip &lamp);
QString groupPath(const ScriptingStrip &group);
// The paths of a group's lamps: the application's lamps for the all-lamps group.
QStringList memberPaths(const RBScrGroup &group);

} // namespace ScriptingPaths
