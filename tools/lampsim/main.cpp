// lampsim: simulated LIFX lamps on loopback, for trying Glowmere without lamps.
#include "engine/RecordKeys.h"
#include "foundation/UserDefaults.h"
#include "tools/lampsim/LampSimulator.h"
#include "tools/lampsim/SimFleet.h"
#include "tools/lampsim/SimFrame.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Global because a signal handler receives no context pointer. Element 1 is written by the handler
// and element 0 is watched by the event loop; -1 means not opened yet.
int g_signalPipe[2] = {-1, -1};

// Only async-signal-safe calls may be made here. write() is one, whereas quitting the application
// or printing through stdio is not.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

// The flush makes each line appear at once when stdout is a pipe or a file, where stdio would
// otherwise hold it back in its buffer.
void printLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

// Returns the exit status 2, so main can report a failure and leave in a single return statement.
int refuse(const QString &why)
{
    const QByteArray bytes = u"lampsim: %1\n"_s.arg(why).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    return 2;
}

// Only numeric addresses pass, because QHostAddress does not look up names: "localhost" is
// refused. Any address whose first byte is 127 is accepted.
bool onLoopback(const QString &text)
{
    bool isIpv4 = false;
    const quint32 ip = QHostAddress(text).toIPv4Address(&isIpv4);
    return isIpv4 && (ip >> 24) == 127;
}

// `ok` must not be null, as it is read back after toInt sets it. Text that is no number and a
// number outside low to high both end as false, so the caller must check it before using the
// value.
int number(const QCommandLineParser &parser, const QString &name, int low, int high, bool *ok)
{
    const int value = parser.value(name).toInt(ok);
    *ok = *ok && value >= low && value <= high;
    return value;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"lampsim"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Simulated LIFX lamps on loopback addresses."_s);
    parser.addHelpOption();
    parser.addOptions({
        {u"lamps"_s, u"Number of lamps (1-200)."_s, u"count"_s, u"3"_s},
        {u"multizone"_s, u"How many of them, the last ones, are multizone strips."_s, u"count"_s, u"0"_s},
        {u"zones"_s, u"Zones of each strip (1-255)."_s, u"count"_s, u"16"_s},
        {u"base"_s, u"Address of the first lamp; the others follow it."_s, u"address"_s, u"127.0.0.10"_s},
        {u"hub"_s, u"Address that stands in for the broadcast address."_s, u"address"_s, u"127.0.0.255"_s},
        {u"defaults"_s, u"Also write the \"manualIPAddresses\" and \"broadcastAddress\" settings into this "
                         "Glowmere settings file, keeping its other settings."_s, u"file"_s},
        {u"verbose"_s, u"Print every datagram received."_s},
    });
    // Handles --help and unknown options itself by ending the process, so the code below runs only
    // with options that parsed.
    parser.process(app);

    bool ok = false;
    const int lamps = number(parser, u"lamps"_s, 1, 200, &ok);
    if (!ok)
        return refuse(u"--lamps takes a number from 1 to 200"_s);
    // The upper limit is the lamp count just read, so --lamps has to be checked first: with 3
    // lamps, 4 strips are refused.
    const int multizone = number(parser, u"multizone"_s, 0, lamps, &ok);
    if (!ok)
        return refuse(u"--multizone takes a number from 0 to the number of lamps"_s);
    const int zones = number(parser, u"zones"_s, 1, 255, &ok);
    if (!ok)
        return refuse(u"--zones takes a number from 1 to 255"_s);
    LampSimulator::Options options;
    options.baseAddress = parser.value(u"base"_s);
    options.hubAddress = parser.value(u"hub"_s);
    // Both addresses are checked before the simulator is given the options, so an address outside
    // loopback ends the run before anything is started.
    for (const QString &address : {options.baseAddress, options.hubAddress})
        if (!onLoopback(address))
            return refuse(u"%1 is not an address in 127.0.0.0/8; lampsim stays on loopback"_s.arg(address));

    LampSimulator simulator(options);
    QString error;
    if (!simulator.start(&error))
        return refuse(error);
    QStringList addresses;
    for (const SimLampState &state : SimFleet::makeLamps(lamps, multizone, zones)) {
        // A negative index means the lamp could not be added. The run ends then, rather than going
        // on with a smaller fleet than was asked for.
        const int index = simulator.addLamp(state);
        if (index < 0)
            return refuse(simulator.lastError());
        addresses.append(simulator.addressOf(index));
        // The target is printed as hex: the first lamp shows d073d55000010000 between its address
        // and its label.
        printLine(u"%1 %2 %3"_s.arg(addresses.last(), QString::fromLatin1(state.target.toHex()), state.label));
    }
    if (const QString file = parser.value(u"defaults"_s); !file.isEmpty()) {
        UserDefaults settings(file);
        settings.setValue(RecordKeys::manualIPAddressesKey, PlistValue(SimFleet::manualAddresses(addresses)));
        settings.setValue(RecordKeys::broadcastAddressKey, PlistValue(options.hubAddress));
        // The list is looked up again through a second UserDefaults object, and a mismatch is
        // taken as a failed write. It compares the same joined text that was stored.
        if (UserDefaults(file).stringForKey(RecordKeys::manualIPAddressesKey) != SimFleet::manualAddresses(addresses))
            return refuse(u"cannot write the settings file %1"_s.arg(file));
    }
    printLine(u"manualIPAddresses: "_s + SimFleet::manualAddresses(addresses));
    printLine(u"broadcast address: "_s + options.hubAddress);

    if (parser.isSet(u"verbose"_s)) {
        QObject::connect(&simulator, &LampSimulator::datagramReceived, &simulator,
                         [&simulator](int lampIndex, const QByteArray &bytes) {
                             // Takes the newest log entry as the one for this signal, which holds
                             // only if the datagram is logged before the signal is emitted. The
                             // entry is copied, so it outlives the clearLog call below.
                             const LampSimulator::LoggedDatagram d = simulator.received().constLast();
                             // Datagrams can arrive here malformed, and u16At does not check
                             // bounds. The type field is at offset 32, so anything shorter than a
                             // full header is only labelled as short.
                             const QString type = bytes.size() >= SimFrame::HeaderSize
                                 ? SimFrame::typeName(SimFrame::u16At(bytes, 32))
                                 : u"short datagram"_s;
                             // Each arg call fills the lowest place markers still left: the first
                             // takes %1 and %2, the port %3, and the last call %4 to %7.
                             // Reordering the calls would swap the columns.
                             printLine(u"%1 %2:%3 -> %4 (%5) %6 %7"_s
                                           .arg(d.time.toString(Qt::ISODateWithMs), d.source.toString())
                                           .arg(d.sourcePort)
                                           .arg(d.destination.toString(), lampIndex < 0 ? u"hub"_s : u"lamp"_s,
                                                type, QString::fromLatin1(bytes.toHex(' '))));
                         });
        // The entry has been printed, so the log need not grow for as long as the program runs.
        simulator.clearLog();
    }

    // Quit cleanly on SIGINT and SIGTERM: the handler only writes a byte that the event
    // loop reads.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return refuse(u"cannot create the signal channel"_s);
    // The notifier needs the open descriptor, so it comes after the socket pair. The byte is not
    // read out, since the first activation already ends the loop.
    QSocketNotifier notifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Installed last, when the handler has a valid descriptor to write to. A signal that arrives
    // before exec() is not lost: its byte waits in the socket until the loop starts.
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    // Both ends are closed only after the loop has returned, because the notifier watches element
    // 0 until then.
    const int result = QCoreApplication::exec();
    ::close(g_signalPipe[0]);
    ::close(g_signalPipe[1]);
    return result;
}
