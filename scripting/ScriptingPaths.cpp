/*
 * Gives each scripting object a bus path and lists the objects with their paths. Every path is
 * computed afresh from the strip's identifier, and for groups its type, with elementFor() making
 * the identifier fit for a path. entries() walks the lamps first and then each group with its
 * members, which decides the object that keeps a shared path.
 */
#include "scripting/ScriptingPaths.h"

#include "panel/LampControlStrip.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace ScriptingPaths {

namespace {

QString kindOf(const ScriptingStrip &group)
{
    const LampControlStrip *strip = group.controlStrip();
    // A strip that is gone falls to "group" along with the types not named here; entries() leaves
    // such objects out.
    switch (strip ? strip->type() : StripType::None) {
    case StripType::Location:
        return u"location"_s;
    case StripType::Tag:
        return u"tag"_s;
    default:
        return u"group"_s;
    }
}

bool isAllLamps(const ScriptingStrip &group)
{
    return group.ID() == u"0"_s;
}

QString memberPath(const ScriptingStrip &group, const ScriptingStrip &lamp)
{
    return isAllLamps(group) ? lampPath(lamp) : groupPath(group) + u"/lamps/"_s + elementFor(lamp.ID());
}

} // namespace

QString elementFor(const QString &text)
{
    // A path element may not be empty. A lone "_" cannot clash with an escaped byte, which has two
    // digits after it.
    if (text.isEmpty())
        return u"_"_s;
    QString element;
    const QByteArray bytes = text.toUtf8();
    for (const char byte : bytes) {
        // Without the unsigned step, bytes above 127 could turn negative where char is signed. "é"
        // becomes "_c3_a9", and "_" itself becomes "_5f", so different identifiers never share an
        // element.
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            element.append(QLatin1Char(static_cast<char>(c)));
        else
            element.append(u"_%1"_s.arg(c, 2, 16, QChar(u'0')));
    }
    return element;
}

QString lampPath(const ScriptingStrip &lamp)
{
    return root + u"/lamps/"_s + elementFor(lamp.ID());
}

QString groupPath(const ScriptingStrip &group)
{
    // The kind keeps equal identifiers apart: 3 gives "group_3" for a group and "tag_3" for a tag.
    return root + u"/groups/"_s + kindOf(group) + u'_' + elementFor(group.ID());
}

QStringList memberPaths(const RBScrGroup &group)
{
    QStringList paths;
    for (const std::shared_ptr<RBScrLamp> &lamp : group.lamps())
        paths.append(memberPath(group, *lamp));
    return paths;
}

QList<Entry> entries(ScriptingModel &model)
{
    QList<Entry> all;
    QSet<QString> seen;
    const auto add = [&](const QString &path, std::shared_ptr<ScriptingStrip> object,
                         std::shared_ptr<RBScrGroup> group) {
        // Members of the all-lamps group have the plain lamp paths already added by the first
        // loop, so they are dropped here as seen.
        if (!object->controlStrip() || seen.contains(path))
            return;
        seen.insert(path);
        all.append({path, std::move(object), std::move(group)});
    };
    for (const std::shared_ptr<RBScrLamp> &lamp : model.getLamps())
        add(lampPath(*lamp), lamp, nullptr);
    for (const std::shared_ptr<RBScrGroup> &group : model.getGroups()) {
        add(groupPath(*group), group, group);
        for (const std::shared_ptr<RBScrLamp> &lamp : group->lamps())
            add(memberPath(*group, *lamp), lamp, nullptr);
    }
    return all;
}

} // namespace ScriptingPaths
