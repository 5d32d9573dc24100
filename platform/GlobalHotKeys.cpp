/*
 * Picks the hot key implementation from the Qt platform name and holds what the implementations
 * share. forThisDesktop() returns an object on every path; where keys cannot be grabbed it is a
 * NoGlobalHotKeys that carries the reason for its log line.
 */
#include "platform/GlobalHotKeys.h"

#include "platform/NoGlobalHotKeys.h"

#ifdef GLOWMERE_HAVE_XCB
#include "platform/X11HotKeys.h"
#endif

#include <QGuiApplication>

using namespace Qt::StringLiterals;

GlobalHotKeys::GlobalHotKeys(QObject *parent) : QObject(parent) {}

GlobalHotKeys::~GlobalHotKeys() = default;

QString GlobalHotKeys::unavailableReason(int id) const
{
    static_cast<void>(id);
    return QString();
}

std::unique_ptr<GlobalHotKeys> GlobalHotKeys::forThisDesktop()
{
    const QString platform = QGuiApplication::platformName();
#ifdef GLOWMERE_HAVE_XCB
    if (platform == u"xcb"_s) {
        if (auto keys = X11HotKeys::forApplication())
            return keys;
        return std::make_unique<NoGlobalHotKeys>(u"the X server connection is not reachable"_s);
    }
#endif
    // A prefix test, so that a name such as "wayland-egl" is covered too.
    if (platform.startsWith(u"wayland"_s))
        return std::make_unique<NoGlobalHotKeys>(u"Wayland offers no global key grabs (they work on X11 desktops)"_s);
    return std::make_unique<NoGlobalHotKeys>(u"the \"%1\" platform has none"_s.arg(platform));
}

QString GlobalHotKeys::modifierName(Modifier modifier)
{
    switch (modifier) {
    case Modifier::None:
        return u"no modifier"_s;
    case Modifier::Command:
        return u"Super"_s;
    case Modifier::Shift:
        return u"Shift"_s;
    case Modifier::Alt:
        return u"Alt"_s;
    case Modifier::Control:
        return u"Control"_s;
    }
    // Reached only by a value that is none of the enumerators, such as a 3 cast to Modifier.
    return QString();
}
