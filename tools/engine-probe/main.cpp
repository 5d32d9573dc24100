// engine-probe: runs the LIFX engine headless for a while and shows what it found.
//
//   engine-probe --defaults FILE --seconds N [--registry OUT]
//                [--broadcast ADDRESS] [--arp PROGRAM [--arp-arg ARG]...]
//                [--set ID KEY=VALUE...]... [--power ID on|off]...
//
// The user defaults are read from the property-list FILE (a dictionary) into a private
// store, so the file is never changed; its "broadcastAddress" is where discovery
// broadcasts go unless --broadcast names another. Every delegate call is printed on
// standard output as it happens; after N seconds the lamp registry is written as an XML
// property list to OUT, or to standard output (as a binary one when a label holds a
// control character that XML cannot carry).
//
// --set and --power wait until the lamp, zone ("lampid-N"), group, location or tag ID
// (or "0", every lamp) is known, then send the settings (e.g. brightness=100 onoff=on
// duration=0) or the power through the engine calls a control strip makes, print
// "sent to ID", and go on listening.
#include "engine/EngineRoom.h"
#include "foundation/Log.h"
#include "foundation/PlistFile.h"
#include "foundation/UserDefaults.h"
#include "tools/engine-probe/ProbeCommands.h"
#include "tools/engine-probe/ProbeDelegate.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "engine-probe: %s\n", message.toLocal8Bit().constData());
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"engine-probe"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Runs the LIFX engine headless and prints what it hears."_s);
    parser.addHelpOption();
    const QCommandLineOption defaultsOption(u"defaults"_s, u"User defaults (property-list dictionary)."_s,
                                            u"FILE"_s);
    const QCommandLineOption secondsOption(u"seconds"_s, u"How long to run."_s, u"N"_s);
    const QCommandLineOption registryOption(u"registry"_s, u"Where to write the lamp registry."_s, u"OUT"_s);
    const QCommandLineOption broadcastOption(
        u"broadcast"_s, u"Broadcast address (default: the \"broadcastAddress\" user default, else 255.255.255.255)."_s,
        u"ADDRESS"_s);
    const QCommandLineOption arpOption(u"arp"_s, u"ARP table program (default /usr/sbin/arp)."_s, u"PROGRAM"_s);
    const QCommandLineOption arpArgOption(u"arp-arg"_s, u"Argument for the ARP program (default -a)."_s, u"ARG"_s);
    parser.addOptions({defaultsOption, secondsOption, registryOption, broadcastOption, arpOption, arpArgOption});
    QStringList arguments = QCoreApplication::arguments();
    QString commandError;
    const auto commands = ProbeCommands::take(arguments, &commandError);
    if (!commands)
        return fail(commandError);
    parser.process(arguments);

    if (!parser.isSet(defaultsOption) || !parser.isSet(secondsOption))
        return fail(u"--defaults FILE and --seconds N are required"_s);
    bool ok = false;
    const double seconds = parser.value(secondsOption).toDouble(&ok);
    if (!ok || seconds < 0 || seconds > 86400)
        return fail(u"--seconds wants a number of seconds from 0 to 86400"_s);

    const PlistReadResult read = PlistFile::readFile(parser.value(defaultsOption));
    if (!read.ok())
        return fail(u"cannot read %1: %2"_s.arg(parser.value(defaultsOption), read.error));
    if (!read.value.isDict())
        return fail(u"%1 does not hold a dictionary"_s.arg(parser.value(defaultsOption)));

    QTemporaryDir store;
    if (!store.isValid())
        return fail(u"no temporary folder for the settings"_s);
    UserDefaults defaults(store.filePath(u"defaults.plist"_s));
    const PlistDict given = read.value.toDict();
    for (const QString &key : given.keys())
        defaults.setValue(key, given.value(key));
    Log::setVerbosity(static_cast<int>(defaults.value(UserDefaults::verbosityKey).toInteger()));

    // As the application does: the "broadcastAddress" default, unless --broadcast says otherwise.
    EngineRoom::Options options = EngineRoom::optionsFromDefaults(defaults);
    if (parser.isSet(broadcastOption))
        options.broadcastAddress = parser.value(broadcastOption);
    if (parser.isSet(arpOption))
        options.arpProgram = parser.value(arpOption);
    if (parser.isSet(arpArgOption))
        options.arpArguments = parser.values(arpArgOption);

    ProbeDelegate delegate;
    int status = 0;
    {
        EngineRoom engine(defaults, options);
        engine.setDelegate(&delegate);
        ProbeCommands sender(engine, *commands);
        engine.startHeartbeat();
        QTimer::singleShot(static_cast<int>(seconds * 1000), &app, &QCoreApplication::quit);
        app.exec();
        engine.stopHeartbeat();
        engine.stopQueingSystem();

        QString error;
        const QByteArray xml = PlistFile::toXmlOrBinary(engine.registrySnapshot(), &error);
        if (!error.isEmpty()) {
            status = fail(u"cannot write the registry: %1"_s.arg(error));
        } else if (parser.isSet(registryOption)) {
            QFile out(parser.value(registryOption));
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(xml) != xml.size())
                status = fail(u"cannot write %1"_s.arg(parser.value(registryOption)));
        } else {
            std::fwrite(xml.constData(), 1, static_cast<size_t>(xml.size()), stdout);
            std::fflush(stdout);
        }
        engine.setDelegate(nullptr);
    }
    return status;
}
