#include "platform/FlicTrigger.h"

#include "foundation/Log.h"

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
    if (!m_observing && !m_failureLogged) {
        m_failureLogged = true;
        logLine(LogLevel::Ordinary, u"no session bus: Flic clicks are not heard"_s);
    }
    return m_observing;
}

void FlicTrigger::received(const QDBusMessage &message)
{
    const QList<QVariant> arguments = message.arguments();
    if (!arguments.isEmpty() && arguments.first().metaType() == QMetaType::fromType<QString>())
        Q_EMIT singleClick(arguments.first().toString());
    else
        Q_EMIT singleClick(std::nullopt);
}
