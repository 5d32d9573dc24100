// The panel build over 10, 50 and 200 simulated lamps: the time to build and lay out
// the strips (new strips, and a rebuild that recycles them), and the resident memory
// before and after 100 rebuilds. Prints one line per measure. Run it inside a private
// network namespace, as the tests are:
//   unshare --net --map-root-user sh -c 'ip link set lo up; ./panel_build_bench'
#include "engine/EngineRoom.h"
#include "foundation/UserDefaults.h"
#include "panel/ControlPanelHost.h"
#include "panel/ControlStripView.h"
#include "panel/EngineRoomStripEngine.h"
#include "panel/LayoutManager.h"
#include "panel/ManualController.h"
#include "panel/StripTemplates.h"
#include "platform/LoopbackFence.h"
#include "tools/lampsim/LampSimulator.h"
#include "tools/lampsim/SimFleet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

long residentKilobytes()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

template <typename Work> double millisecondsOf(Work work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

bool measure(int lampCount)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(u"defaults.plist"_s));
    defaults.setValue(u"heartbeatSpeed"_s, 10.0);
    LampSimulator sim;
    QString error;
    if (!sim.start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
        return false;
    }
    for (const SimLampState &lamp : SimFleet::makeLamps(lampCount, lampCount / 10, 8)) {
        if (sim.addLamp(lamp) < 0) {
            std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.lastError()));
            return false;
        }
    }
    EngineRoom::Options options;
    options.broadcastAddress = sim.hubAddress();
    EngineRoom engine(defaults, options);
    engine.startHeartbeat();
    const bool found = QTest::qWaitFor(
        [&] {
            const PlistArray lamps = engine.registrySnapshot();
            if (lamps.size() < lampCount)
                return false;
            for (qsizetype i = 0; i < lamps.size(); ++i)
                if (lamps.at(i).toDict().string(u"label"_s).isEmpty())
                    return false;
            return true;
        },
        60000);
    engine.stopHeartbeat();
    if (!found) {
        std::fprintf(stderr, "%d lamps: the engine did not learn them all\n", lampCount);
        return false;
    }

    QWidget window;
    auto *host = new ControlPanelHost(&window);
    host->stripContainer()->setMoveMilliseconds(0);
    LayoutManager layout(defaults, host);
    layout.setStripViewFactory([](const QString &name) { return stripTemplateNamed(name); });
    EngineRoomStripEngine stripEngine(&engine);
    ManualController controller(engine, &stripEngine, defaults);
    controller.setStripContainer(host->stripContainer());
    controller.setLayoutManager(&layout);

    const double first = millisecondsOf([&] { controller.setUp(); });
    const auto strips = controller.collection().size();
    constexpr int repeats = 10;
    const double recycled = millisecondsOf([&] {
                                for (int i = 0; i < repeats; ++i)
                                    controller.refreshSetUpUsingRecycling(true);
                            })
        / repeats;
    const double fresh = millisecondsOf([&] {
                             for (int i = 0; i < repeats; ++i)
                                 controller.refreshSetUpUsingRecycling(false);
                         })
        / repeats;
    QCoreApplication::processEvents();
    const long before = residentKilobytes();
    for (int i = 0; i < 100; ++i) {
        controller.refreshSetUpUsingRecycling(i % 2 == 0);
        QCoreApplication::processEvents();
    }
    const long after = residentKilobytes();
    std::printf("%3d lamps, %3lld strips: first build %.1f ms, rebuild recycling %.1f ms, rebuild anew %.1f ms; "
                "resident %ld kB before and %ld kB after 100 rebuilds\n",
                lampCount, static_cast<long long>(strips), first, recycled, fresh, before, after);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("GLOWMERE_LOOPBACK_ONLY", "1");
    QApplication application(argc, argv);
    bool ok = true;
    for (int count : {10, 50, 200})
        ok = measure(count) && ok;
    if (LoopbackFence::refusedCount() > 0) {
        std::fprintf(stderr, "the loopback fence refused %llu datagrams\n",
                     static_cast<unsigned long long>(LoopbackFence::refusedCount()));
        ok = false;
    }
    return ok ? 0 : 1;
}
