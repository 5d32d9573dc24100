#pragma once

// What the hot-key tests need of the X server besides the application's own
// connection: a second client that tries to grab a key, key presses sent through
// xdotool (the server's test extension, which passes through key grabs), and keyboard
// maps set with setxkbmap. Keys are named by the code the keyboard's key sends (its XKB
// name <FKnn>), as a real keyboard's presses arrive, whatever symbols the map puts on it.
#include <QProcess>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace XServerSupport {

// Another client of the X server, with its own connection.
class OtherClient final
{
public:
    OtherClient() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection) == 0) {
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
            m_connected = xkb_x11_setup_xkb_extension(m_connection, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                                      XKB_X11_MIN_MINOR_XKB_VERSION,
                                                      XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr,
                                                      nullptr, nullptr)
                == 1;
        }
    }
    ~OtherClient() { xcb_disconnect(m_connection); }
    OtherClient(const OtherClient &) = delete;
    OtherClient &operator=(const OtherClient &) = delete;

    bool isConnected() const { return m_connected; }

    // The code of the key named <FKnn> in the server's map as it is now; 0 for none.
    xcb_keycode_t keyCodeOf(int functionKey) const
    {
        xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES);
        xkb_keymap *keymap = xkb_x11_keymap_new_from_device(
            context, m_connection, xkb_x11_get_core_keyboard_device_id(m_connection), XKB_KEYMAP_COMPILE_NO_FLAGS);
        char name[8];
        std::snprintf(name, sizeof name, "FK%02d", functionKey);
        const xkb_keycode_t code = keymap ? xkb_keymap_key_by_name(keymap, name) : XKB_KEYCODE_INVALID;
        xkb_keymap_unref(keymap);
        xkb_context_unref(context);
        return code == XKB_KEYCODE_INVALID || code > 0xff ? 0 : static_cast<xcb_keycode_t>(code);
    }

    // F`functionKey` as xdotool takes it: its key code, "ctrl+191" with a modifier.
    QString key(int functionKey, const QString &modifier = QString()) const
    {
        const QString code = QString::number(keyCodeOf(functionKey));
        return modifier.isEmpty() ? code : modifier + QLatin1Char('+') + code;
    }

    // Grabs F`functionKey` with `modifiers` as this client; false when the server says
    // another client holds it.
    bool grab(int functionKey, quint16 modifiers) { return grabCode(keyCodeOf(functionKey), modifiers); }
    bool grabCode(xcb_keycode_t code, quint16 modifiers)
    {
        if (code == 0)
            return false;
        xcb_generic_error_t *error = xcb_request_check(
            m_connection, xcb_grab_key_checked(m_connection, 1, m_root, modifiers, code, XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return error == nullptr;
    }
    void ungrab(int functionKey, quint16 modifiers) { ungrabCode(keyCodeOf(functionKey), modifiers); }
    void ungrabCode(xcb_keycode_t code, quint16 modifiers)
    {
        xcb_ungrab_key(m_connection, code, m_root, modifiers);
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
    bool m_connected = false;
};

// Presses and releases each chord ("alt+F5", "ctrl+191", "Caps_Lock"), in order.
inline bool sendKeys(const QStringList &chords)
{
    QStringList arguments{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20")};
    arguments += chords;
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// Loads the keyboard map of `arguments` ("-rules", "base", ...) with setxkbmap, and the
// one before it again when it goes (the server resets its map by itself only when its
// last client leaves).
class KeyboardMap final
{
public:
    explicit KeyboardMap(const QStringList &arguments)
    {
        QProcess query;
        query.start(QStringLiteral("setxkbmap"), {QStringLiteral("-query")});
        if (!query.waitForFinished(10000) || query.exitCode() != 0)
            return;
        // "rules:      evdev" and so on; "options:" is given to -option, after an empty
        // one that clears what the new map adds.
        m_before << QStringLiteral("-option") << QString();
        for (const QString &line : QString::fromUtf8(query.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const qsizetype colon = line.indexOf(QLatin1Char(':'));
            if (colon <= 0)
                continue;
            const QString name = line.left(colon).trimmed();
            m_before << QLatin1Char('-') + (name == QStringLiteral("options") ? QStringLiteral("option") : name)
                     << line.mid(colon + 1).trimmed();
        }
        m_loaded = setxkbmap(arguments);
    }
    ~KeyboardMap()
    {
        if (m_loaded)
            setxkbmap(m_before);
    }
    KeyboardMap(const KeyboardMap &) = delete;
    KeyboardMap &operator=(const KeyboardMap &) = delete;

    bool isLoaded() const { return m_loaded; }

private:
    static bool setxkbmap(const QStringList &arguments)
    {
        return QProcess::execute(QStringLiteral("setxkbmap"), arguments) == 0;
    }

    QStringList m_before;
    bool m_loaded = false;
};

} // namespace XServerSupport
