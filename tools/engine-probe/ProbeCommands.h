#pragma once

#include "foundation/PlistValue.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>

class EngineRoom;

// The probe's commands: settings (--set ID KEY=VALUE ...) or power (--power ID on|off)
// for a lamp, zone, group, location or tag. Each is sent once, as soon as its target is
// known to the engine, through the calls a control strip makes.
class ProbeCommands final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProbeCommands)

public:
    struct Command {
        QString target;
        std::optional<bool> power; // --power
        PlistDict settings;        // --set
    };

    // Takes the commands out of the arguments and leaves the rest; nothing, with the
    // reason in `error`, when one is malformed.
    static std::optional<QList<Command>> take(QStringList &arguments, QString *error);

    ProbeCommands(EngineRoom &engine, QList<Command> commands, QObject *parent = nullptr);

private:
    void sendThoseKnown();
    // "0" once a lamp has answered, or a known group, location or tag.
    bool isGroupKind(const QString &target) const;
    // The "id" of the known lamp a lamp or zone identifier names (its zone known too).
    std::optional<QString> knownLampID(const QString &target) const;

    EngineRoom &m_engine;
    QList<Command> m_waiting;
    QTimer m_timer;
};
