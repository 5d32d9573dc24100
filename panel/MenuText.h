#pragma once

#include <QString>

// A name as a menu item's text: an ampersand in a lamp's or group's name is shown as
// one, not taken for the mark of a keyboard shortcut.
inline QString menuTextFor(const QString &name)
{
    QString text = name;
    return text.replace(u'&', QStringLiteral("&&"));
}
