#include "platform/BusMessages.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMetaObject>
#include <QPointer>
#include <QVariant>

#include <algorithm>
#include <memory>

namespace BusMessages {

qsizetype longestText(const QDBusMessage &message)
{
    qsizetype longest = message.path().size();
    for (const QVariant &argument : message.arguments()) {
        const QVariant inner = argument.metaType() == QMetaType::fromType<QDBusVariant>()
            ? argument.value<QDBusVariant>().variant()
            : argument;
        if (inner.metaType() == QMetaType::fromType<QString>())
            longest = std::max(longest, inner.toString().size());
    }
    return longest;
}

void releaseOnBusThread(const QDBusConnection &connection, QList<QDBusMessage> messages)
{
    // The bus's own object of the connection lives on the connection's thread.
    QObject *busThread = connection.interface();
    QCoreApplication *application = QCoreApplication::instance();
    if (!busThread || !application)
        return;
    auto held = std::make_shared<QList<QDBusMessage>>(std::move(messages));
    // Once round the main thread's queue, so that the delivering event has gone, then
    // over to the connection's thread, where the last copies go with the moved holder.
    QMetaObject::invokeMethod(
        application,
        [busThread = QPointer<QObject>(busThread), held = std::move(held)]() mutable {
            if (busThread)
                QMetaObject::invokeMethod(busThread, [last = std::move(held)] { static_cast<void>(last); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

} // namespace BusMessages
