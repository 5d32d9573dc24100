#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QString>

#include <optional>

class QDBusMessage;
class ScriptingModel;

// The scripting interface on the session bus: the application object at
// /org/glowmere/Glowmere and the lamps and groups below it (ScriptingPaths), described
// by org.glowmere.Glowmere.xml, which is installed with the application. Every call is
// answered from the model at the time it arrives, so the objects follow the panel.
// Properties are typed and range-checked; a wrong type, a value out of range, an
// unknown object or property is answered with the matching D-Bus error. A call whose
// path or any text argument is longer than BusMessages::MaximumTextLength is refused
// with LimitsExceeded before any of it is used, logged or echoed.
//
// Main thread only: the bus delivers the calls on this object's thread.
class ScriptingAdaptor final : public QDBusVirtualObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScriptingAdaptor)

public:
    static inline const QString ServiceName = QStringLiteral("org.glowmere.Glowmere");
    static inline const QString ApplicationInterface = QStringLiteral("org.glowmere.Glowmere.Application");
    static inline const QString LampInterface = QStringLiteral("org.glowmere.Glowmere.Lamp");
    static inline const QString GroupInterface = QStringLiteral("org.glowmere.Glowmere.Group");

    explicit ScriptingAdaptor(ScriptingModel &model, QObject *parent = nullptr);
    ~ScriptingAdaptor() override;

    // Registers the objects on `connection` and, unless `serviceName` is empty, claims
    // that name; false, with a log line, when either is taken. Withdrawn on destruction,
    // without waiting for the bus.
    bool offerOn(const QDBusConnection &connection, const QString &serviceName = ServiceName);

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    QDBusMessage answer(const QDBusMessage &message) const;

    ScriptingModel &m_model;
    std::optional<QDBusConnection> m_connection;
    QString m_serviceName;
};
