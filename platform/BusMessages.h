#pragma once

#include <QList>
#include <QtGlobal>

class QDBusConnection;
class QDBusMessage;

// What the receivers of bus messages share. The session bus passes messages of up to
// 128 MiB (the protocol's own limit; the daemon's is higher), so a receiver measures
// what it was sent before it uses, logs or echoes any of it.
namespace BusMessages {

// In characters: far above any path, name or text the application answers to.
constexpr qsizetype MaximumTextLength = 4096;

// The length of the longest text `message` carries: its path, a text argument or the
// text inside a variant argument.
qsizetype longestText(const QDBusMessage &message);

// Lets go of `messages` (a call received and the answer made from it) on the thread
// of `connection`, once the event that delivered the call is gone.
//
// Past 63 MiB of messages handed over and not yet freed, libdbus reads no more from
// the connection until one is freed; the freeing must happen on the connection's own
// thread, or QtDBus never takes up reading again ("Socket notifiers cannot be enabled
// or disabled from another thread") and the connection answers nothing from then on.
// Receivers on the main thread hand every message here. Their handlers run no event
// loop of their own, so the event has gone by the time the main thread turns again.
void releaseOnBusThread(const QDBusConnection &connection, QList<QDBusMessage> messages);

} // namespace BusMessages
