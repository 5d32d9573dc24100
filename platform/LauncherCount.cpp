/*
 * Broadcasts a count as a session bus signal that names the application by its URI. A count is
 * remembered only once the bus has accepted it, so after a failure the next show() with the same
 * count tries again.
 */
#include "platform/LauncherCount.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

#include <algorithm>

#include <utility>

using namespace Qt::StringLiterals;

LauncherCount::LauncherCount(QString desktopFile)
    : m_desktopFile(std::move(desktopFile))
{
}

void LauncherCount::show(int count)
{
    count = std::max(count, 0);
    // m_shown starts at 0 as well, so without m_sent a first count of 0 would never go out.
    if (m_sent && count == m_shown)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // The object path only has to be unique to the application.
    const QByteArray id = QCryptographicHash::hash(applicationUri().toUtf8(), QCryptographicHash::Md5).toHex();
    // The hash is in hex digits, which an object path allows, unlike the colon and dot of the URI.
    QDBusMessage update = QDBusMessage::createSignal(u"/com/canonical/unity/launcherentry/"_s + QString::fromLatin1(id),
                                                     QString::fromLatin1(kInterface), u"Update"_s);
    update << applicationUri()
           << QVariantMap{{u"count"_s, QVariant::fromValue(qint64(count))}, {u"count-visible"_s, count > 0}};
    if (bus.send(update)) {
        m_sent = true;
        m_shown = count;
    }
}
