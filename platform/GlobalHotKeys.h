#pragma once

#include <QObject>
#include <QString>

#include <memory>

// The desktop's global hot keys: function keys with one modifier that reach the
// application whichever window is in front. A registration is known by the caller's
// id, which the press reports. Main thread only.
//
// One implementation per desktop, chosen by forThisDesktop(): key grabs on the root
// window under X11; none under Wayland, which offers no global grabs (logged once, the
// keys stay inert). A macOS implementation fits behind the same interface.
class GlobalHotKeys : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlobalHotKeys)

public:
    // The modifier every key needs; the values are the masks the hot keys were first
    // registered with on the Mac, so that stored assignments mean the same everywhere.
    enum class Modifier : int {
        None = 0,
        Command = 256, // the Super key on Linux desktops
        Shift = 512,
        Alt = 2048,
        Control = 4096,
    };

    // The implementation for the running desktop (the Qt platform in use).
    static std::unique_ptr<GlobalHotKeys> forThisDesktop();
    static QString modifierName(Modifier modifier);

    ~GlobalHotKeys() override;

    // Registers function key F`functionKey` (1 to 19) with `modifier` as `id`, first
    // dropping any registration `id` had. False when the desktop refuses it (another
    // program holds the combination, say, which is logged) or has no global keys; a
    // desktop may still keep the wish and take the key once it can be had.
    virtual bool registerHotKey(int id, int functionKey, Modifier modifier) = 0;
    // Drops registration `id`; an id not registered is ignored.
    virtual void unregisterHotKey(int id) = 0;
    virtual bool isRegistered(int id) const = 0;
    // Why the key registered as `id` cannot be had, in a few words for the user ("Held
    // by another program"); empty while it works, when `id` is not registered, and on
    // a desktop that tells no reasons.
    virtual QString unavailableReason(int id) const;

Q_SIGNALS:
    // A registered combination was pressed; delivered from the event loop.
    void hotKeyPressed(int id);
    // unavailableReason(`id`) changed.
    void availabilityChanged(int id);

protected:
    explicit GlobalHotKeys(QObject *parent = nullptr);
};
