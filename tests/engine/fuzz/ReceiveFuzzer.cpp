// libFuzzer entry for the engine's receive path: every input is one datagram, its first
// byte choosing which of eight loopback senders it comes from. Built only with clang and
// GLOWMERE_FUZZ=ON; run it inside a private network namespace, for example
//   unshare --net --map-root-user sh -c 'ip link set lo up; ./engine_receive_fuzzer -close_fd_mask=2'
#include "engine/EngineRoom.h"
#include "foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct Harness {
    Harness()
    {
        qputenv("GLOWMERE_LOOPBACK_ONLY", "1");
        EngineRoom::Options options;
        options.startQueue = false; // requests stay queued; nothing is sent
        options.broadcastAddress = u"127.0.0.255"_s;
        engine = std::make_unique<EngineRoom>(defaults, options);
    }
    int argc = 1;
    char name[32] = "engine_receive_fuzzer";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(u"defaults.plist"_s)};
    std::unique_ptr<EngineRoom> engine;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Harness harness;
    if (size == 0)
        return 0;
    const QHostAddress sender(u"127.0.0.%1"_s.arg(1 + data[0] % 8));
    const QByteArray datagram(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    harness.engine->udpSocketDidReceiveDataFromAddress(datagram, sender, 56700);
    return 0;
}
