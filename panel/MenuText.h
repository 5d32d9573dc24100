#pragma once

#include <QString>

// A name as a menu item's text: an ampersand in a lamp's or group's name is shown as
// one, not taken for the mark of a keyboard shortcut.
inline QString menuTextFor(const QString &name)
{
    QString text = name;
    return text.replace(u'&', QStringLiteral("&&"));
}

// The name that menuTextFor() made `text` from.
inline QString nameOfMenuText(const QString &text)
{
    QString name = text;
    return name.replace(QStringLiteral("&&"), QStringLiteral("&"));
}
