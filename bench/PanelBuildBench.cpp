// The panel build over 10, 50 and 200 simulated lamps: the time to build and lay out
// the strips (new strips, and a rebuild that recycles them; 50 and 200 lamps are four
// times the work apart, and the time must grow no faster), and the memory before and
// after 100 and 200 rebuilds that recycle the strips, then 100 and 200 more that make
// new ones. Memory is read once the allocator has given back what it can; the heap in
// use counts live allocations only. Growth that levels off is caches warming up;
// growth with the number of rebuilds is a leak. Run it inside a private network
// namespace, as the tests are:
//   unshare --net --map-root-user sh -c 'ip link set lo up; ./panel_build_bench'
#include "bench/BenchPanel.h"
#include "bench/TimedRuns.h"
#include "engine/EngineRoom.h"
#include "foundation/UserDefaults.h"
#include "platform/LoopbackFence.h"
#include "tools/lampsim/LampSimulator.h"
#include "tools/lampsim/SimFleet.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct Memory {
    double residentMB = -1.0;
    // What the allocator has handed out and not had back: live objects only.
    double heapInUseMB = -1.0;
};

// Read after the allocator has given back what it can, so that freed memory it keeps
// for later does not count as growth.
Memory memoryNow()
{
    Memory memory;
#if defined(__GLIBC__)
    malloc_trim(0);
    const struct mallinfo2 heap = mallinfo2();
    memory.heapInUseMB = static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
#endif
    QFile statm(u"/proc/self/statm"_s);
    if (statm.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> fields = statm.readAll().split(' ');
        if (fields.size() > 1)
            memory.residentMB = static_cast<double>(fields.at(1).toLong() * sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
    }
    return memory;
}

bool measure(int lampCount)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(u"defaults.plist"_s));
    defaults.setValue(u"heartbeatSpeed"_s, 10.0);
    auto sim = std::make_unique<LampSimulator>();
    QString error;
    if (!sim->start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
        return false;
    }
    for (const SimLampState &lamp : SimFleet::makeLamps(lampCount, lampCount / 10, 8)) {
        if (sim->addLamp(lamp) < 0) {
            std::fprintf(stderr, "simulator: %s\n", qPrintable(sim->lastError()));
            return false;
        }
    }
    EngineRoom::Options options;
    options.broadcastAddress = sim->hubAddress();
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
    // The panel reads only the engine's registry. With the lamps gone quiet no answer
    // has the engine make a lamp socket, with its 64 kB buffer, in the middle of the
    // measures, where it would pass for the panel's memory.
    sim.reset();
    static_cast<void>(QTest::qWaitFor([&] { return engine.sendQueue().size() == 0; }, 60000));
    QTest::qWait(200);
    engine.invalidateSockets();

    BenchPanel panel(engine, defaults);
    QWidget &window = panel.window;
    ManualController &controller = panel.controller;

    // Each build is timed with the delivery of the events it posted (the new widgets'
    // polish requests), as the event loop delivers them right after it: in the
    // application every build is a turn of the event loop of its own, and its strips are
    // never deleted before those events have gone out.
    const auto build = [&](const std::function<void()> &work) {
        return [&, work](int) {
            work();
            QCoreApplication::sendPostedEvents();
        };
    };
    const TimedFigures first = timeRuns(1, build([&] { controller.setUp(); }));
    // From then on the strips have a stored order, as they have after a first run.
    controller.saveStripOrder();
    const auto strips = controller.collection().size();
    constexpr int repeats = 11;
    const TimedFigures recycled = timeRuns(repeats, build([&] { controller.refreshSetUpUsingRecycling(true); }));
    const TimedFigures fresh = timeRuns(repeats, build([&] { controller.refreshSetUpUsingRecycling(false); }));
    std::printf("%3d lamps, %3lld strips: first build %.1f ms, rebuild recycling median %.1f ms (worst %.1f), "
                "rebuild anew median %.1f ms (worst %.1f)\n",
                lampCount, static_cast<long long>(strips), first.medianMs, recycled.medianMs, recycled.worstMs,
                fresh.medianMs, fresh.worstMs);

    // What the panel holds: the objects under the window and the controller, and the
    // status menu's entries.
    const auto objects = [&] {
        return window.findChildren<QObject *>().size() + controller.findChildren<QObject *>().size()
            + controller.statusMenu()->actions().size();
    };
    const auto report = [&](const char *when) {
        const Memory now = memoryNow();
        std::printf("    %-40s resident %6.1f MB, heap in use %6.1f MB, %lld objects\n", when, now.residentMB,
                    now.heapInUseMB, static_cast<long long>(objects()));
    };
    const auto rebuild = [&](int times, bool recycle) {
        for (int i = 0; i < times; ++i) {
            controller.refreshSetUpUsingRecycling(recycle);
            QCoreApplication::processEvents();
        }
    };
    QCoreApplication::processEvents();
    report("before");
    rebuild(100, true);
    report("after 100 rebuilds recycling");
    rebuild(100, true);
    report("after 200 rebuilds recycling");
    rebuild(100, false);
    report("after 100 rebuilds with new strips");
    rebuild(100, false);
    report("after 200 rebuilds with new strips");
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
