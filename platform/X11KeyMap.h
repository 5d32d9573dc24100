#pragma once

#include <QList>

#include <array>

struct xcb_connection_t;

// What the X server's keyboard map says when it is read: the key codes of each
// function key and the modifier bits that Alt, Super and NumLock set.
//
// Function key Fn is every key that carries the key symbol Fn and the key whose XKB
// name is <FKnn>, the code a keyboard's Fn key sends whatever symbol the map gives it:
// the standard Linux map (evdev) puts XF86Tools and XF86Launch5 to 9 on F13 to F18 and
// nothing on F19, and those keys still send their codes.
//
// The modifiers are found in the server's modifier map (Alt_L, Super_L, Num_Lock),
// falling back to the usual Mod1, Mod4 and Mod2. A snapshot: read it again after the
// server reports a new map.
class X11KeyMap final
{
public:
    static constexpr int LastFunctionKey = 35;

    explicit X11KeyMap(xcb_connection_t *connection);

    // The key codes of F`functionKey` (1 to 35), each once; none for another number or
    // a key this keyboard lacks.
    QList<quint8> functionKeyCodes(int functionKey) const;
    quint16 altMask() const { return m_altMask; }
    quint16 superMask() const { return m_superMask; }
    quint16 numLockMask() const { return m_numLockMask; }

private:
    struct CoreSymbols;

    void readKeyNames(xcb_connection_t *connection);
    void readModifierMap(xcb_connection_t *connection, const CoreSymbols &symbols);

    std::array<QList<quint8>, LastFunctionKey + 1> m_functionKeys{};
    quint16 m_altMask;
    quint16 m_superMask;
    quint16 m_numLockMask;
};
