#pragma once

#include "platform/GlobalHotKeys.h"

#include <QAbstractNativeEventFilter>
#include <QList>

#include <map>
#include <memory>

struct xcb_connection_t;

// Global hot keys under X11: passive grabs of the key on the root window, once for
// each state of NumLock and CapsLock so that either lock leaves the key working, and
// a native event filter that turns the grabbed presses into hotKeyPressed(). A
// combination another program already grabbed is refused by the server; that is
// logged, and the key stays with that program.
//
// The modifiers are found in the server's modifier map (Alt_L, Super_L, Num_Lock),
// falling back to the usual Mod1, Mod4 and Mod2.
class X11HotKeys final : public GlobalHotKeys, public QAbstractNativeEventFilter
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(X11HotKeys)

public:
    // Over the application's own X connection; none when the application has none.
    static std::unique_ptr<X11HotKeys> forApplication();

    X11HotKeys(xcb_connection_t *connection, quint32 rootWindow, QObject *parent = nullptr);
    ~X11HotKeys() override;

    bool registerHotKey(int id, int functionKey, Modifier modifier) override;
    void unregisterHotKey(int id) override;
    bool isRegistered(int id) const override { return m_grabs.count(id) > 0; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Grab {
        QList<quint8> keyCodes;
        quint16 modifiers = 0;
    };
    struct KeySymbols;

    void readModifierMap();
    quint16 maskFor(Modifier modifier) const;
    void ungrab(const Grab &grab);
    QList<quint16> lockVariants(quint16 modifiers) const;

    xcb_connection_t *m_connection;
    quint32 m_root;
    std::unique_ptr<KeySymbols> m_symbols;
    quint16 m_altMask;
    quint16 m_superMask;
    quint16 m_numLockMask;
    std::map<int, Grab> m_grabs;
};
