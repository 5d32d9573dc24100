/*
 * Turns a bus signal into the Qt signal singleClick. observe() subscribes received() with an empty
 * service and path, which match any sender and object, and the destructor drops that same
 * subscription. Each message has its text length checked before its first argument is read.
 */
#include "platform/FlicTrigger.h"

#include "foundation/Log.h"
#include "platform/BusMessages.h"

#include <QDBusMessage>
#include <QMetaType>
#include <QVariant>

using namespace Qt::StringLiterals;

FlicTrigger::FlicTrigger(const QDBusConnection &bus, QObject *parent) : QObject(parent), m_bus(bus) {}

FlicTrigger::~FlicTrigger()
{
    if (m_observing)
        m_bus.disconnect(QString(), QString(), QString::fromLatin1(Interface), QString::fromLatin1(SignalName), this,
                         SLOT(received(QDBusMessage)));
}

bool FlicTrigger::observe()
{
    if (m_observing)
        return true;
    // The bus knows only slots by signature.
    m_observing = m_bus.isConnected()
                  && m_bus.connect(QString(), QString(), QString::fromLatin1(Interface),
                                   QString::fromLatin1(SignalName), this, SLOT(received(QDBusMessage)));
    // A failed call leaves m_observing false, so a later call tries again, but only the first
    // failure is logged.
    if (!m_observing && !m_failureLogged) {
        m_failureLogged = true;
        logLine(LogLevel::Ordinary, u"no session bus: Flic clicks are not heard"_s);
    }
    return m_observing;
}

void FlicTrigger::received(const QDBusMessage &message)
{
    BusMessages::releaseOnBusThread(m_bus, {message});
    if (const qsizetype longest = BusMessages::longestText(message); longest > BusMessages::MaximumTextLength) {
        logLine(u"a Flic click was ignored: it carries a text of %1 characters (at most %2)"_s.arg(longest).arg(
            BusMessages::MaximumTextLength));
        return;
    }
    // The type must be exactly QString: a number in first place is not converted, so 7 is reported
    // as std::nullopt and not as "7".
    const QList<QVariant> arguments = message.arguments();
    if (!arguments.isEmpty() && arguments.first().metaType() == QMetaType::fromType<QString>())
        Q_EMIT singleClick(arguments.first().toString());
    else
        Q_EMIT singleClick(std::nullopt);
}
