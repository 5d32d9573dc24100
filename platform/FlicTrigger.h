#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>

class QDBusMessage;

// The single click of a Flic push button, as the button's companion program announces
// it: the signal "qvFlicSingleClic" of the interface `Interface` on the session bus,
// from any sender and object path, carrying the notification's object text as its
// first argument. A signal carrying a text longer than BusMessages::MaximumTextLength
// is ignored, with a log line.
//
// observe() starts listening; calling it again changes nothing, so that a click is
// reported once however often it ran.
class FlicTrigger final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FlicTrigger)

public:
    static constexpr const char *Interface = "org.glowmere.Flic";
    static constexpr const char *SignalName = "qvFlicSingleClic";

    explicit FlicTrigger(const QDBusConnection &bus, QObject *parent = nullptr);
    ~FlicTrigger() override;

    // False when the bus is not there (logged once); true once listening.
    bool observe();

Q_SIGNALS:
    // The notification's object: none when the signal carried no text first.
    void singleClick(const std::optional<QString> &object);

private Q_SLOTS:
    void received(const QDBusMessage &message);

private:
    QDBusConnection m_bus;
    bool m_observing = false;
    bool m_failureLogged = false;
};
