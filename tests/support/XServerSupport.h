#pragma once

// What the hot-key tests need of the X server besides the application's own
// connection: a second client that tries to grab a key, key presses sent through
// xdotool (the server's test extension, which passes through key grabs), and F13 to
// F19 on the keyboard, which a bare server's map may lack.
#include <QProcess>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <memory>

namespace XServerSupport {

constexpr xcb_keysym_t keysymF1 = 0xffbe;

// Another client of the X server, with its own connection.
class OtherClient final
{
public:
    OtherClient() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection) == 0) {
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
            m_symbols = xcb_key_symbols_alloc(m_connection);
        }
    }
    ~OtherClient()
    {
        if (m_symbols)
            xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }
    OtherClient(const OtherClient &) = delete;
    OtherClient &operator=(const OtherClient &) = delete;

    bool isConnected() const { return m_symbols != nullptr; }

    xcb_keycode_t keyCodeOf(int functionKey) const
    {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, keysymF1 + static_cast<xcb_keysym_t>(functionKey - 1));
        const xcb_keycode_t code = codes ? codes[0] : XCB_NO_SYMBOL;
        std::free(codes);
        return code;
    }

    // Grabs F`functionKey` with `modifiers` as this client; false when the server says
    // another client holds it.
    bool grab(int functionKey, quint16 modifiers)
    {
        const xcb_keycode_t code = keyCodeOf(functionKey);
        if (code == XCB_NO_SYMBOL)
            return false;
        xcb_generic_error_t *error = xcb_request_check(
            m_connection, xcb_grab_key_checked(m_connection, 1, m_root, modifiers, code, XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return error == nullptr;
    }
    void ungrab(int functionKey, quint16 modifiers)
    {
        xcb_ungrab_key(m_connection, keyCodeOf(functionKey), m_root, modifiers);
        xcb_flush(m_connection);
    }

    // Puts F13 to F19 on key codes that carry nothing and are no modifier, where the
    // map lacks them. Run before the hot keys read the map.
    void bindMissingFunctionKeys()
    {
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        xcb_keycode_t spare = setup->max_keycode;
        for (int key = 13; key <= 19; ++key) {
            if (keyCodeOf(key) != XCB_NO_SYMBOL)
                continue;
            while (spare > setup->min_keycode && !isSpare(spare))
                --spare;
            const xcb_keysym_t keysym = keysymF1 + static_cast<xcb_keysym_t>(key - 1);
            xcb_change_keyboard_mapping(m_connection, 1, spare, 1, &keysym);
            --spare;
        }
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        xcb_key_symbols_free(m_symbols);
        m_symbols = xcb_key_symbols_alloc(m_connection);
    }

private:
    bool isSpare(xcb_keycode_t code)
    {
        for (int column = 0; column < 4; ++column)
            if (xcb_key_symbols_get_keysym(m_symbols, code, column) != XCB_NO_SYMBOL)
                return false;
        xcb_get_modifier_mapping_reply_t *map =
            xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr);
        bool modifier = false;
        if (map) {
            const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(map);
            for (int i = 0; i < 8 * map->keycodes_per_modifier; ++i)
                modifier = modifier || codes[i] == code;
            std::free(map);
        }
        return !modifier;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
    xcb_key_symbols_t *m_symbols = nullptr;
};

// Presses and releases each chord ("alt+F5", "F5", "Caps_Lock"), in order.
inline bool sendKeys(const QStringList &chords)
{
    QStringList arguments{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20")};
    arguments += chords;
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

} // namespace XServerSupport
