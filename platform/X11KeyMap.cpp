/*
 * Takes the whole snapshot in the constructor: key codes found by symbol, then key codes found by
 * XKB name, then the modifier bits. Both key passes add to the same lists through addOnce(), so a
 * code found both ways appears once, with the symbol's codes in front. CoreSymbols lives only as
 * long as the constructor and serves the first and last pass. A pass that cannot get its data from
 * the server leaves the lists or the default masks as they were.
 */
#include "platform/X11KeyMap.h"

#include "platform/XcbPointer.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>

#include <cstdio>
#include <initializer_list>
#include <memory>

namespace {

constexpr xcb_keysym_t keysymF1 = 0xffbe; // F1 to F35 follow in order
constexpr xcb_keysym_t keysymNumLock = 0xff7f;
constexpr xcb_keysym_t keysymAltL = 0xffe9;
constexpr xcb_keysym_t keysymAltR = 0xffea;
constexpr xcb_keysym_t keysymSuperL = 0xffeb;
constexpr xcb_keysym_t keysymSuperR = 0xffec;

struct ContextDeleter {
    void operator()(xkb_context *context) const { xkb_context_unref(context); }
};
struct KeymapDeleter {
    void operator()(xkb_keymap *keymap) const { xkb_keymap_unref(keymap); }
};

// XKB key codes are 32 bits wide, those of the core protocol 8. A larger code is dropped, not cut
// down: 300 would otherwise turn into 44, a different key.
void addOnce(QList<quint8> &codes, xkb_keycode_t code)
{
    if (code > 0 && code <= 0xff && !codes.contains(static_cast<quint8>(code)))
        codes.append(static_cast<quint8>(code));
}

} // namespace

// The core protocol's view of the map: the symbols on each key code.
struct X11KeyMap::CoreSymbols {
    explicit CoreSymbols(xcb_connection_t *connection) : symbols(xcb_key_symbols_alloc(connection)) {}
    ~CoreSymbols()
    {
        if (symbols)
            xcb_key_symbols_free(symbols);
    }
    CoreSymbols(const CoreSymbols &) = delete;
    CoreSymbols &operator=(const CoreSymbols &) = delete;

    QList<xcb_keycode_t> keyCodesFor(xcb_keysym_t keysym) const
    {
        QList<xcb_keycode_t> codes;
        if (!symbols)
            return codes;
        const XcbPointer<xcb_keycode_t> list(xcb_key_symbols_get_keycode(symbols, keysym));
        // The list ends with a zero entry; a null list, for a symbol that no key has, gives an
        // empty result.
        for (const xcb_keycode_t *code = list.get(); code && *code != XCB_NO_SYMBOL; ++code)
            codes.append(*code);
        return codes;
    }

    // The four columns are the plain and shifted symbols of the first two keyboard groups. Without
    // a symbol table the loop does not run and the answer is false.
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

X11KeyMap::X11KeyMap(xcb_connection_t *connection)
    : m_altMask(XCB_MOD_MASK_1), m_superMask(XCB_MOD_MASK_4), m_numLockMask(XCB_MOD_MASK_2)
{
    const CoreSymbols symbols(connection);
    // The lists are indexed by the key's own number, so entry 0 stays empty. F13 is looked up as
    // 0xffbe + 12 = 0xffca.
    for (int key = 1; key <= LastFunctionKey; ++key)
        for (const xcb_keycode_t code : symbols.keyCodesFor(keysymF1 + static_cast<xcb_keysym_t>(key - 1)))
            addOnce(m_functionKeys[static_cast<std::size_t>(key)], code);
    readKeyNames(connection);
    readModifierMap(connection, symbols);
}

QList<quint8> X11KeyMap::functionKeyCodes(int functionKey) const
{
    if (functionKey < 1 || functionKey > LastFunctionKey)
        return {};
    return m_functionKeys[static_cast<std::size_t>(functionKey)];
}

void X11KeyMap::readKeyNames(xcb_connection_t *connection)
{
    // Without the keyboard extension there are no key names, only the symbols.
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return;
    const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device < 0)
        return;
    // The keymap is read from the server, not from configuration files, so the context needs no
    // include paths and no names from the environment.
    const std::unique_ptr<xkb_context, ContextDeleter> context(
        xkb_context_new(static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES)));
    if (!context)
        return;
    const std::unique_ptr<xkb_keymap, KeymapDeleter> keymap(
        xkb_x11_keymap_new_from_device(context.get(), connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return;
    for (int key = 1; key <= LastFunctionKey; ++key) {
        char name[8];
        // XKB pads the number to two digits: 5 gives FK05 and 13 gives FK13.
        std::snprintf(name, sizeof name, "FK%02d", key);
        const xkb_keycode_t code = xkb_keymap_key_by_name(keymap.get(), name);
        if (code != XKB_KEYCODE_INVALID)
            addOnce(m_functionKeys[static_cast<std::size_t>(key)], code);
    }
}

// The reply holds eight rows of perModifier key codes, Shift first, with 0 in unused places. Rows
// are searched from Mod1 up, and the first one with a matching key decides each mask.
void X11KeyMap::readModifierMap(xcb_connection_t *connection, const CoreSymbols &symbols)
{
    const XcbPointer<xcb_get_modifier_mapping_reply_t> reply(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    if (!reply)
        return;
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    bool altFound = false;
    bool superFound = false;
    bool numLockFound = false;
    // Shift, Lock and Control are fixed; Mod1 to Mod5 are whatever the map says.
    for (int modifier = 3; modifier < 8; ++modifier) {
        // The row number is also the bit number: row 3 (Mod1) gives 8, row 6 (Mod4) gives 64.
        const auto mask = static_cast<quint16>(1u << modifier);
        for (int i = 0; i < perModifier; ++i) {
            // With 4 codes in a row, the second code of Mod4 is at 6 * 4 + 1 = 25.
            const xcb_keycode_t code = codes[modifier * perModifier + i];
            if (code == 0)
                continue;
            // The three tests are independent, since one modifier can carry several of these keys;
            // Alt and Super may then share a mask.
            if (!altFound && symbols.carries(code, {keysymAltL, keysymAltR})) {
                m_altMask = mask;
                altFound = true;
            }
            if (!superFound && symbols.carries(code, {keysymSuperL, keysymSuperR})) {
                m_superMask = mask;
                superFound = true;
            }
            if (!numLockFound && symbols.carries(code, {keysymNumLock})) {
                m_numLockMask = mask;
                numLockFound = true;
            }
        }
    }
}
