#pragma once

#include "platform/GlobalHotKeys.h"

#include <QAbstractNativeEventFilter>
#include <QList>

#include <map>
#include <memory>
#include <optional>

class X11KeyMap;
struct xcb_connection_t;

// Global hot keys under X11: passive grabs of the key on the root window, once for
// each state of NumLock and CapsLock so that either lock leaves the key working, and
// a native event filter that turns the grabbed presses into hotKeyPressed(). The key
// codes and modifier bits come from the server's keyboard map (X11KeyMap).
//
// A key this keyboard lacks, or a combination another program already grabbed, cannot
// be had: that is logged and told by unavailableReason(), and the key stays with the
// other program. Every registration is kept until it is dropped: when the server
// reports a new keyboard map (setxkbmap, another keyboard), each key is found on the
// new map and grabbed again where it moved, and a key that could not be had is tried
// once more.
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
    bool isRegistered(int id) const override;
    QString unavailableReason(int id) const override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Grab {
        QList<quint8> keyCodes;
        quint16 modifiers = 0;
        // The modifiers with each state of CapsLock and NumLock.
        QList<quint16> variants;
        bool operator==(const Grab &other) const = default;
    };
    struct Registration {
        int functionKey = 0;
        Modifier modifier = Modifier::None;
        std::optional<Grab> grab;
        QString unavailable;
    };

    // Grabs what `registration` asks for on the current map, or says why it cannot be
    // had (logged when the reason is new).
    void grab(Registration &registration);
    Grab wantedGrab(const Registration &registration) const;
    void ungrab(const Grab &grab);
    quint16 maskFor(Modifier modifier) const;
    QList<quint16> lockVariants(quint16 modifiers) const;
    void followMapChanges();
    // Reads the map again and moves every key whose codes or modifier bits changed.
    void grabAgain();

    xcb_connection_t *m_connection;
    quint32 m_root;
    std::unique_ptr<X11KeyMap> m_map;
    // The first event number of the keyboard extension; none without it.
    std::optional<quint8> m_keyboardEvents;
    bool m_grabAgainPending = false;
    std::map<int, Registration> m_registrations;
};
