#include "platform/X11HotKeys.h"

#include "foundation/Log.h"
#include "platform/X11KeyMap.h"
#include "platform/XcbPointer.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QTimer>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>

// The keyboard extension's header names a member "explicit", which C++ does not allow;
// the name is moved aside for the header alone, as Qt does for its own use of it.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif


using namespace Qt::StringLiterals;

namespace {

// Shift, Lock, Control and Mod1 to Mod5; the pointer buttons' bits above are not modifiers.
constexpr quint16 keyboardModifiers = 0xff;
constexpr quint8 badAccess = 10;

QString keyName(int functionKey, GlobalHotKeys::Modifier modifier)
{
    return u"F%1 with %2"_s.arg(functionKey).arg(GlobalHotKeys::modifierName(modifier));
}

// A new keyboard map: the core protocol's notice (keyboard or modifiers), or the
// keyboard extension's new-keyboard and map notices.
bool isMapChange(const xcb_generic_event_t &event, std::optional<quint8> keyboardEvents)
{
    const auto kind = static_cast<quint8>(event.response_type & ~0x80);
    if (kind == XCB_MAPPING_NOTIFY)
        return reinterpret_cast<const xcb_mapping_notify_event_t &>(event).request != XCB_MAPPING_POINTER;
    if (!keyboardEvents || kind != *keyboardEvents)
        return false;
    // Every event of the extension has its own type in the second byte.
    const quint8 type = reinterpret_cast<const xcb_xkb_map_notify_event_t &>(event).xkbType;
    return type == XCB_XKB_NEW_KEYBOARD_NOTIFY || type == XCB_XKB_MAP_NOTIFY;
}

} // namespace

std::unique_ptr<X11HotKeys> X11HotKeys::forApplication()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection || xcb_connection_has_error(connection))
        return nullptr;
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    if (!screens.rem)
        return nullptr;
    return std::make_unique<X11HotKeys>(connection, screens.data->root);
}

X11HotKeys::X11HotKeys(xcb_connection_t *connection, quint32 rootWindow, QObject *parent)
    : GlobalHotKeys(parent), m_connection(connection), m_root(rootWindow), m_map(std::make_unique<X11KeyMap>(connection))
{
    followMapChanges();
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installNativeEventFilter(this);
}

X11HotKeys::~X11HotKeys()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
    for (const auto &[id, registration] : m_registrations)
        if (registration.grab)
            ungrab(*registration.grab);
}

void X11HotKeys::followMapChanges()
{
    // The core notice reaches every client that has not taken up the keyboard
    // extension; one that has (as Qt does on its connection) hears of a new map only
    // through the extension's own events, which are asked for here as well.
    quint8 firstEvent = 0;
    if (!xkb_x11_setup_xkb_extension(m_connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &firstEvent, nullptr))
        return;
    m_keyboardEvents = firstEvent;
    constexpr auto events = static_cast<uint16_t>(XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY);
    constexpr auto parts = static_cast<uint16_t>(XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP);
    // Only these bits are touched: what else the connection asked for stays.
    xcb_xkb_select_events(m_connection, XCB_XKB_ID_USE_CORE_KBD, events, 0, events, parts, parts, nullptr);
    xcb_flush(m_connection);
}

quint16 X11HotKeys::maskFor(Modifier modifier) const
{
    switch (modifier) {
    case Modifier::None:
        return 0;
    case Modifier::Command:
        return m_map->superMask();
    case Modifier::Shift:
        return XCB_MOD_MASK_SHIFT;
    case Modifier::Alt:
        return m_map->altMask();
    case Modifier::Control:
        return XCB_MOD_MASK_CONTROL;
    }
    return 0;
}

QList<quint16> X11HotKeys::lockVariants(quint16 modifiers) const
{
    const auto lock = static_cast<quint16>(XCB_MOD_MASK_LOCK);
    const quint16 numLock = m_map->numLockMask();
    return {modifiers, static_cast<quint16>(modifiers | lock), static_cast<quint16>(modifiers | numLock),
            static_cast<quint16>(modifiers | lock | numLock)};
}

bool X11HotKeys::registerHotKey(int id, int functionKey, Modifier modifier)
{
    const QString before = unavailableReason(id);
    const auto found = m_registrations.find(id);
    if (found != m_registrations.end()) {
        if (found->second.grab)
            ungrab(*found->second.grab);
        m_registrations.erase(found);
    }
    bool grabbed = false;
    if (functionKey >= 1 && functionKey <= X11KeyMap::LastFunctionKey) {
        Registration &registration = m_registrations[id];
        registration.functionKey = functionKey;
        registration.modifier = modifier;
        grab(registration);
        grabbed = registration.grab.has_value();
    }
    if (unavailableReason(id) != before)
        Q_EMIT availabilityChanged(id);
    return grabbed;
}

void X11HotKeys::unregisterHotKey(int id)
{
    const auto found = m_registrations.find(id);
    if (found == m_registrations.end())
        return;
    if (found->second.grab)
        ungrab(*found->second.grab);
    const bool wasUnavailable = !found->second.unavailable.isEmpty();
    m_registrations.erase(found);
    if (wasUnavailable)
        Q_EMIT availabilityChanged(id);
}

bool X11HotKeys::isRegistered(int id) const
{
    const auto found = m_registrations.find(id);
    return found != m_registrations.end() && found->second.grab.has_value();
}

QString X11HotKeys::unavailableReason(int id) const
{
    const auto found = m_registrations.find(id);
    return found == m_registrations.end() ? QString() : found->second.unavailable;
}

X11HotKeys::Grab X11HotKeys::wantedGrab(const Registration &registration) const
{
    const quint16 modifiers = maskFor(registration.modifier);
    return {m_map->functionKeyCodes(registration.functionKey), modifiers, lockVariants(modifiers)};
}

void X11HotKeys::grab(Registration &registration)
{
    const Grab wanted = wantedGrab(registration);
    const QString name = keyName(registration.functionKey, registration.modifier);
    QString unavailable;
    QString logged;
    if (wanted.keyCodes.isEmpty()) {
        unavailable = u"No such key on this keyboard"_s;
        logged = u"hot key %1: no key of this keyboard is F%2"_s.arg(name).arg(registration.functionKey);
    } else {
        QList<xcb_void_cookie_t> cookies;
        for (const quint8 code : wanted.keyCodes)
            for (const quint16 variant : wanted.variants)
                cookies.append(xcb_grab_key_checked(m_connection, 1, m_root, variant, code, XCB_GRAB_MODE_ASYNC,
                                                    XCB_GRAB_MODE_ASYNC));
        bool held = false;
        bool failed = false;
        for (const xcb_void_cookie_t cookie : cookies) {
            const XcbPointer<xcb_generic_error_t> error(xcb_request_check(m_connection, cookie));
            if (!error)
                continue;
            failed = true;
            held = held || error->error_code == badAccess;
        }
        if (failed) {
            // What did succeed is let go again: the key is either ours whole or not at all.
            ungrab(wanted);
            unavailable = held ? u"Held by another program"_s : u"Refused by the X server"_s;
            logged = held ? u"hot key %1 is held by another program: it stays with that program"_s.arg(name)
                          : u"hot key %1 could not be registered with the X server"_s.arg(name);
        }
    }
    if (unavailable.isEmpty())
        registration.grab = wanted;
    else
        registration.grab.reset();
    if (unavailable != registration.unavailable && !logged.isEmpty())
        logLine(logged);
    registration.unavailable = unavailable;
}

void X11HotKeys::ungrab(const Grab &grab)
{
    for (const quint8 code : grab.keyCodes)
        for (const quint16 variant : grab.variants)
            xcb_ungrab_key(m_connection, code, m_root, variant);
    // A round trip: once it returns the server has let the keys go, so a program that
    // grabs one of them next is not refused.
    const XcbPointer<xcb_get_input_focus_reply_t> done(
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

void X11HotKeys::grabAgain()
{
    m_grabAgainPending = false;
    m_map = std::make_unique<X11KeyMap>(m_connection);
    QList<int> changed;
    for (const auto &[id, registration] : m_registrations)
        if (!registration.grab || *registration.grab != wantedGrab(registration))
            changed.append(id);
    // All are let go before any is grabbed, so that a key code that moved from one key
    // to another is not let go after the other took it.
    for (const int id : changed) {
        Registration &registration = m_registrations.at(id);
        if (registration.grab)
            ungrab(*registration.grab);
        registration.grab.reset();
    }
    for (const int id : changed) {
        Registration &registration = m_registrations.at(id);
        const QString before = registration.unavailable;
        grab(registration);
        if (registration.unavailable != before)
            Q_EMIT availabilityChanged(id);
    }
}

bool X11HotKeys::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result)
{
    static_cast<void>(result);
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if (isMapChange(*event, m_keyboardEvents)) {
        // A new map comes as a burst of notices: it is read once, after them.
        if (!m_grabAgainPending) {
            m_grabAgainPending = true;
            QTimer::singleShot(0, this, &X11HotKeys::grabAgain);
        }
        return false;
    }
    const auto kind = static_cast<quint8>(event->response_type & ~0x80);
    if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
        return false;
    const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
    if (key->event != m_root)
        return false;
    const auto locks = static_cast<quint16>(XCB_MOD_MASK_LOCK | m_map->numLockMask());
    const auto state = static_cast<quint16>(key->state & keyboardModifiers & ~locks);
    for (const auto &[id, registration] : m_registrations) {
        const std::optional<Grab> &grab = registration.grab;
        if (!grab || grab->modifiers != state || !grab->keyCodes.contains(key->detail))
            continue;
        if (kind == XCB_KEY_PRESS) {
            // Reported from the event loop, not from inside the X event dispatch.
            QMetaObject::invokeMethod(this, [this, pressed = id] { Q_EMIT hotKeyPressed(pressed); },
                                      Qt::QueuedConnection);
        }
        return true;
    }
    return false;
}
