/*
 * Turns --set and --power arguments into commands and holds them until the engine knows their
 * targets. The static parser runs first and its list goes to the constructor, whose repeating
 * timer looks up every waiting target. A command whose target is found leaves the list and goes
 * out through the engine's group or lamp calls; the others wait for the next tick. Nothing is sent
 * unless an event loop runs, and the engine must outlive this object.
 */
#include "tools/engine-probe/ProbeCommands.h"

#include "engine/EngineRoom.h"
#include "engine/RecordKeys.h"

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

std::optional<bool> switchValue(const QString &text)
{
    const QString t = text.toLower();
    if (t == u"on"_s || t == u"true"_s || t == u"yes"_s || t == u"1"_s)
        return true;
    if (t == u"off"_s || t == u"false"_s || t == u"no"_s || t == u"0"_s)
        return false;
    return std::nullopt;
}

// A settings value from its text: "onoff" a switch, "label" and "id" text, every other
// key a number.
std::optional<PlistValue> settingsValue(const QString &key, const QString &text)
{
    if (key == RecordKeys::onoffKey) {
        if (const auto on = switchValue(text))
            return PlistValue(*on);
        return std::nullopt;
    }
    if (key == RecordKeys::labelKey || key == RecordKeys::idKey)
        return PlistValue(text);
    // Whole numbers are tried first so that "100" stays an integer; "0.5" fails that test and
    // becomes a double. Text that is neither gives nullopt, and the whole parse is refused.
    bool ok = false;
    if (const qint64 whole = text.toLongLong(&ok); ok)
        return PlistValue(whole);
    if (const double real = text.toDouble(&ok); ok)
        return PlistValue(real);
    return std::nullopt;
}

// Where a lamp identifier ends in a zone identifier ("lampid-N").
QString lampPart(const QString &target)
{
    const qsizetype dash = target.indexOf(u'-');
    return dash < 0 ? target : target.left(dash);
}

} // namespace

std::optional<QList<ProbeCommands::Command>> ProbeCommands::take(QStringList &arguments, QString *error)
{
    QList<Command> commands;
    QStringList rest;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument != u"--set"_s && argument != u"--power"_s) {
            rest.append(argument);
            continue;
        }
        if (i + 1 >= arguments.size()) {
            *error = u"%1 wants an identifier"_s.arg(argument);
            return std::nullopt;
        }
        Command command;
        command.target = arguments.at(++i);
        if (argument == u"--power"_s) {
            command.power = i + 1 < arguments.size() ? switchValue(arguments.at(i + 1)) : std::nullopt;
            if (!command.power) {
                *error = u"--power %1 wants on or off"_s.arg(command.target);
                return std::nullopt;
            }
            ++i;
        } else {
            // Pairs are taken until an argument starts with "--" or the list ends. "label=a=b"
            // splits at the first sign into "label" and "a=b"; "=5" has no key and is refused.
            while (i + 1 < arguments.size() && !arguments.at(i + 1).startsWith(u"--"_s)) {
                const QString pair = arguments.at(++i);
                const qsizetype equals = pair.indexOf(u'=');
                const auto value = equals > 0 ? settingsValue(pair.left(equals), pair.mid(equals + 1)) : std::nullopt;
                if (!value) {
                    *error = u"--set %1: cannot read %2 (KEY=VALUE)"_s.arg(command.target, pair);
                    return std::nullopt;
                }
                command.settings.insert(pair.left(equals), *value);
            }
            if (command.settings.isEmpty()) {
                *error = u"--set %1 wants KEY=VALUE settings"_s.arg(command.target);
                return std::nullopt;
            }
        }
        commands.append(command);
    }
    // Reached only when every command parsed, so an error leaves the caller's list untouched.
    arguments = rest;
    return commands;
}

ProbeCommands::ProbeCommands(EngineRoom &engine, QList<Command> commands, QObject *parent)
    : QObject(parent), m_engine(engine), m_waiting(std::move(commands))
{
    connect(&m_timer, &QTimer::timeout, this, &ProbeCommands::sendThoseKnown);
    if (!m_waiting.isEmpty())
        m_timer.start(100);
}

bool ProbeCommands::isGroupKind(const QString &target) const
{
    if (target == u"0"_s)
        return m_engine.respondingLamps().has_value();
    return m_engine.groupWithID(target) || m_engine.locationWithID(target) || m_engine.tagNamed(target);
}

std::optional<QString> ProbeCommands::knownLampID(const QString &target) const
{
    // A 12-character lamp identifier is padded to 16 for the lookup: "d073d5000001-3" gives
    // "d073d5000001", then "d073d50000010000", and 3 is checked as the zone. A record with no
    // address counts as unknown, so the command keeps waiting.
    const QString lamp = lampPart(target);
    const auto record = m_engine.getRespondingLampWithID(lamp.size() == 12 ? lamp + u"0000"_s : lamp);
    if (!record || record->string(u"address"_s).isEmpty())
        return std::nullopt;
    if (lamp != target
        && !EngineRoom::getZoneFromLamp(PlistValue(target.mid(lamp.size() + 1)).toInteger(), *record))
        return std::nullopt;
    return record->string(u"id"_s);
}

void ProbeCommands::sendThoseKnown()
{
    // The index moves on only past a command that must wait; after a removal the next one has slid
    // into its place. Commands can thus go out in another order than they were given.
    for (qsizetype i = 0; i < m_waiting.size();) {
        // A copy, because removeAt below destroys the list's own element.
        const Command command = m_waiting.at(i);
        const bool grouped = isGroupKind(command.target);
        const std::optional<QString> lampID = grouped ? std::nullopt : knownLampID(command.target);
        if (!grouped && !lampID) {
            ++i;
            continue;
        }
        m_waiting.removeAt(i);
        // Power uses the "id" from the lamp's record, while settings go out with the target as
        // typed, so a zone suffix reaches only the settings call.
        if (command.power && grouped)
            m_engine.groupOn(command.target, *command.power);
        else if (command.power)
            m_engine.lampOn(*lampID, *command.power);
        else if (grouped)
            m_engine.sendSettingsToGroup(command.settings, command.target);
        else
            m_engine.sendSettingsToLamp(command.settings, command.target);
        std::printf("sent to %s\n", command.target.toUtf8().constData());
        std::fflush(stdout);
    }
    if (m_waiting.isEmpty())
        m_timer.stop();
}
