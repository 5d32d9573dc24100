// Fuzz target: the engine's receive path. An input is a run of datagrams, each written
// as one byte naming its sender (the low three bits choose one of eight loopback
// addresses, the next bit a port other than the lamps'), two bytes of length (little-
// endian) and the datagram; the last takes what is left when its length runs past the
// end. Every input is handed to an engine of its own, over settings of its own, so
// that it does the same each time it runs; nothing is sent (the send queue stays
// stopped).
#include "engine/EngineRoom.h"
#include "engine/LifxMessage.h"
#include "foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

struct Datagram {
    QByteArray bytes;
    QHostAddress sender;
    quint16 port;
};

QList<Datagram> datagramsIn(const uint8_t *data, size_t size)
{
    QList<Datagram> datagrams;
    size_t at = 0;
    while (at < size) {
        const uint8_t from = data[at++];
        size_t length = 0;
        for (int shift = 0; shift < 16 && at < size; shift += 8)
            length |= static_cast<size_t>(data[at++]) << shift;
        length = std::min(length, size - at);
        datagrams.append({QByteArray(reinterpret_cast<const char *>(data + at), static_cast<qsizetype>(length)),
                          QHostAddress(u"127.0.0.%1"_s.arg(1 + (from & 7))),
                          static_cast<quint16>((from & 8) != 0 ? LifxMessage::lampPort + 1 : LifxMessage::lampPort)});
        at += length;
    }
    return datagrams;
}

struct Harness {
    Harness()
    {
        qputenv("GLOWMERE_LOOPBACK_ONLY", "1");
        options.startQueue = false;
        options.broadcastAddress = u"127.0.0.255"_s;
        options.lampCap = 4; // fewer than the senders, so that a full registry is reached too
    }
    int argc = 1;
    char name[32] = "engine_receive_fuzzer";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QTemporaryDir dir;
    const QString defaultsPath = dir.filePath(u"defaults.plist"_s);
    EngineRoom::Options options;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Harness harness;
    QFile::remove(harness.defaultsPath);
    UserDefaults defaults(harness.defaultsPath);
    EngineRoom engine(defaults, harness.options);
    for (const Datagram &datagram : datagramsIn(data, size))
        engine.udpSocketDidReceiveDataFromAddress(datagram.bytes, datagram.sender, datagram.port);
    QCoreApplication::sendPostedEvents(); // what the datagrams left for the event loop
    return 0;
}
