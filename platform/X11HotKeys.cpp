#include "platform/X11HotKeys.h"

#include "foundation/Log.h"

#include <QGuiApplication>
#include <QMetaObject>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

constexpr xcb_keysym_t keysymF1 = 0xffbe; // F1 to F35 follow in order
constexpr xcb_keysym_t keysymNumLock = 0xff7f;
constexpr xcb_keysym_t keysymAltL = 0xffe9;
constexpr xcb_keysym_t keysymAltR = 0xffea;
constexpr xcb_keysym_t keysymSuperL = 0xffeb;
constexpr xcb_keysym_t keysymSuperR = 0xffec;
// Shift, Lock, Control and Mod1 to Mod5; the pointer buttons' bits above are not modifiers.
constexpr quint16 keyboardModifiers = 0xff;
constexpr quint8 badAccess = 10;

// Releases what xcb hands over with malloc.
struct FreeDeleter {
    void operator()(void *pointer) const { std::free(pointer); }
};
template <typename T>
using XcbPointer = std::unique_ptr<T, FreeDeleter>;

} // namespace

struct X11HotKeys::KeySymbols {
    explicit KeySymbols(xcb_connection_t *connection) : symbols(xcb_key_symbols_alloc(connection)) {}
    ~KeySymbols()
    {
        if (symbols)
            xcb_key_symbols_free(symbols);
    }
    KeySymbols(const KeySymbols &) = delete;
    KeySymbols &operator=(const KeySymbols &) = delete;

    // Every key code that carries `keysym`.
    QList<quint8> keyCodesFor(xcb_keysym_t keysym) const
    {
        QList<quint8> codes;
        if (!symbols)
            return codes;
        const XcbPointer<xcb_keycode_t> list(xcb_key_symbols_get_keycode(symbols, keysym));
        for (const xcb_keycode_t *code = list.get(); code && *code != XCB_NO_SYMBOL; ++code)
            codes.append(*code);
        return codes;
    }

    bool carries(xcb_keycode_t code, std::initializer_list<xcb_keysym_t> keysyms) const
    {
        for (int column = 0; symbols && column < 4; ++column) {
            const xcb_keysym_t keysym = xcb_key_symbols_get_keysym(symbols, code, column);
            for (const xcb_keysym_t wanted : keysyms)
                if (keysym == wanted)
                    return true;
        }
        return false;
    }

    xcb_key_symbols_t *symbols;
};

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
    : GlobalHotKeys(parent)
    , m_connection(connection)
    , m_root(rootWindow)
    , m_symbols(std::make_unique<KeySymbols>(connection))
    , m_altMask(XCB_MOD_MASK_1)
    , m_superMask(XCB_MOD_MASK_4)
    , m_numLockMask(XCB_MOD_MASK_2)
{
    readModifierMap();
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installNativeEventFilter(this);
}

X11HotKeys::~X11HotKeys()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
    for (const auto &[id, grab] : m_grabs)
        ungrab(grab);
}

void X11HotKeys::readModifierMap()
{
    const XcbPointer<xcb_get_modifier_mapping_reply_t> reply(
        xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr));
    if (!reply)
        return;
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    bool altFound = false;
    bool superFound = false;
    bool numLockFound = false;
    // Shift, Lock and Control are fixed; Mod1 to Mod5 are whatever the map says.
    for (int modifier = 3; modifier < 8; ++modifier) {
        const auto mask = static_cast<quint16>(1u << modifier);
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = codes[modifier * perModifier + i];
            if (code == 0)
                continue;
            if (!altFound && m_symbols->carries(code, {keysymAltL, keysymAltR})) {
                m_altMask = mask;
                altFound = true;
            }
            if (!superFound && m_symbols->carries(code, {keysymSuperL, keysymSuperR})) {
                m_superMask = mask;
                superFound = true;
            }
            if (!numLockFound && m_symbols->carries(code, {keysymNumLock})) {
                m_numLockMask = mask;
                numLockFound = true;
            }
        }
    }
}

quint16 X11HotKeys::maskFor(Modifier modifier) const
{
    switch (modifier) {
    case Modifier::None:
        return 0;
    case Modifier::Command:
        return m_superMask;
    case Modifier::Shift:
        return XCB_MOD_MASK_SHIFT;
    case Modifier::Alt:
        return m_altMask;
    case Modifier::Control:
        return XCB_MOD_MASK_CONTROL;
    }
    return 0;
}

QList<quint16> X11HotKeys::lockVariants(quint16 modifiers) const
{
    const auto lock = static_cast<quint16>(XCB_MOD_MASK_LOCK);
    return {modifiers, static_cast<quint16>(modifiers | lock), static_cast<quint16>(modifiers | m_numLockMask),
            static_cast<quint16>(modifiers | lock | m_numLockMask)};
}

bool X11HotKeys::registerHotKey(int id, int functionKey, Modifier modifier)
{
    unregisterHotKey(id);
    const QString name = u"F%1 with %2"_s.arg(functionKey).arg(modifierName(modifier));
    if (functionKey < 1 || functionKey > 35)
        return false;
    Grab grab;
    grab.modifiers = maskFor(modifier);
    grab.keyCodes = m_symbols->keyCodesFor(keysymF1 + static_cast<xcb_keysym_t>(functionKey - 1));
    if (grab.keyCodes.isEmpty()) {
        logLine(LogLevel::Ordinary, u"hot key %1: no key of this keyboard is F%2"_s.arg(name).arg(functionKey));
        return false;
    }
    QList<xcb_void_cookie_t> cookies;
    for (const quint8 code : grab.keyCodes)
        for (const quint16 variant : lockVariants(grab.modifiers))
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
        ungrab(grab);
        logLine(held ? u"hot key %1 is held by another program: it stays with that program"_s.arg(name)
                     : u"hot key %1 could not be registered with the X server"_s.arg(name));
        return false;
    }
    m_grabs.emplace(id, std::move(grab));
    return true;
}

void X11HotKeys::unregisterHotKey(int id)
{
    const auto found = m_grabs.find(id);
    if (found == m_grabs.end())
        return;
    ungrab(found->second);
    m_grabs.erase(found);
}

void X11HotKeys::ungrab(const Grab &grab)
{
    for (const quint8 code : grab.keyCodes)
        for (const quint16 variant : lockVariants(grab.modifiers))
            xcb_ungrab_key(m_connection, code, m_root, variant);
    // A round trip: once it returns the server has let the keys go, so a program that
    // grabs one of them next is not refused.
    const XcbPointer<xcb_get_input_focus_reply_t> done(
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

bool X11HotKeys::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result)
{
    static_cast<void>(result);
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const auto kind = static_cast<quint8>(event->response_type & ~0x80);
    if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
        return false;
    const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
    if (key->event != m_root)
        return false;
    const auto locks = static_cast<quint16>(XCB_MOD_MASK_LOCK | m_numLockMask);
    const auto state = static_cast<quint16>(key->state & keyboardModifiers & ~locks);
    for (const auto &[id, grab] : m_grabs) {
        if (grab.modifiers != state || !grab.keyCodes.contains(key->detail))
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
