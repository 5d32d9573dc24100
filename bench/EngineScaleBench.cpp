// How fresh the engine keeps lamp state as the number of lamps grows, against simulated
// lamps on loopback, for 10, 50 and 200 lamps, found by broadcast and through manual
// addresses. For each it prints:
//  - the time until every lamp has a label;
//  - the longest and the median interval between two LIGHT_GET to one lamp, and the
//    same for DEVICE_GETGROUP (which must keep arriving too);
//  - the send queue's peak length;
//  - the engine's CPU time per 3-second heartbeat pass: that of its own threads (the main
//    thread, where every reply is handled, the send queue's and the heartbeat's), read
//    from the system's per-thread accounts as an outside tool reads them, beside the
//    whole process's less the simulator's thread;
//  - the peak resident memory the engine added, per lamp.
// Each time is printed beside the ideal the 0.1 s pacing allows and the interval the
// engine aims for: max(3 s, 1.5 x N x 0.1 s) by broadcast, max(3 s, 2.5 x N x 0.1 s)
// through manual addresses. Labelling N lamps takes, at best, N x 0.1 s by broadcast (one
// service request answered by all, then a state request each) and (2N - 1) x 0.1 s
// through manual addresses (a service request and a state request each, the first
// leaving at once).
//
//   engine_scale_bench [--seconds S] [--lamps 10,50,200] [--modes broadcast,manual]
//
// S (120 unless given) is how long each configuration is watched after its lamps are
// labelled. Each configuration runs in a process of its own, so that its memory figure
// starts from a clean process. Run it inside a private network namespace, as the tests are:
//   unshare --net --map-root-user sh -c 'ip link set lo up; ./engine_scale_bench --seconds 30'
#include "engine/EngineRoom.h"
#include "engine/LifxFrame.h"
#include "engine/LifxMessage.h"
#include "foundation/UserDefaults.h"
#include "tools/lampsim/LampSimulator.h"

#include <QCommandLineParser>
#include <QProcess>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <pthread.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr double pacingSeconds = 0.1;
constexpr double passSeconds = 3.0;

double cpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The CPU seconds the system has accounted to the engine's threads: the main thread,
// where every reply is handled, and the threads the engine names as its own.
double engineThreadsCpuSeconds()
{
    static const QList<QByteArray> names = {"glowmere-queue", "glowmere-beat", "glowmere-arp"};
    const QString mainThread = QString::number(::getpid());
    double total = 0;
    const QDir tasks(u"/proc/self/task"_s);
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + u"/comm"_s));
        if (task != mainThread && (!comm.open(QIODevice::ReadOnly) || !names.contains(comm.readAll().trimmed())))
            continue;
        // The first field: nanoseconds run on a CPU, the account behind the thread's CPU clock.
        QFile schedstat(tasks.filePath(task + u"/schedstat"_s));
        if (schedstat.open(QIODevice::ReadOnly))
            total += schedstat.readAll().split(' ').value(0).toDouble() / 1e9;
    }
    return total;
}

// Runs the event loop for `seconds`, sleeping in it between events, so that the waiting
// costs no CPU of its own.
void runEventLoopFor(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

// Resident and peak resident memory of the process, in kB.
qint64 statusKb(const char *field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// From now on the peak resident memory counts from the present size.
void resetPeakMemory()
{
    QFile clear(u"/proc/self/clear_refs"_s);
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// When each simulated lamp received each request, noted on the simulator's thread.
class Arrivals final
{
public:
    void note(int lamp, quint16 type, double at)
    {
        std::lock_guard lock(m_mutex);
        m_times[{lamp, type}].push_back(at);
    }
    // How many lamps received `type` at least once, and when the last of them first did.
    std::pair<int, double> firstArrivals(quint16 type) const
    {
        std::lock_guard lock(m_mutex);
        int lamps = 0;
        double last = 0;
        for (const auto &[key, times] : m_times) {
            if (key.second != type || times.empty())
                continue;
            ++lamps;
            last = std::max(last, times.front());
        }
        return {lamps, last};
    }
    // Every interval between two requests of `type` to one lamp within [from, to].
    std::vector<double> intervals(quint16 type, double from, double to) const
    {
        std::lock_guard lock(m_mutex);
        std::vector<double> result;
        for (const auto &[key, times] : m_times) {
            if (key.second != type)
                continue;
            double previous = -1;
            for (const double t : times) {
                if (t < from || t > to)
                    continue;
                if (previous >= 0)
                    result.push_back(t - previous);
                previous = t;
            }
        }
        std::sort(result.begin(), result.end());
        return result;
    }

private:
    mutable std::mutex m_mutex;
    std::map<std::pair<int, quint16>, std::vector<double>> m_times;
};

// The simulated lamps, on a thread of their own so that their work is not the engine's.
class SimThread final
{
public:
    SimThread(int lamps, Arrivals &arrivals, const QElapsedTimer &clock)
    {
        m_thread.start();
        m_home.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_home,
            [&, lamps] {
                pthread_getcpuclockid(pthread_self(), &m_cpuClock);
                m_sim = new LampSimulator;
                if (!m_sim->start())
                    return;
                for (int n = 0; n < lamps; ++n) {
                    SimLampState state;
                    state.label = u"Bench %1"_s.arg(n);
                    // Ten lamps to a group, all in one location.
                    state.groupGuid = QByteArray(15, 'g') + static_cast<char>(n / 10 + 1);
                    state.groupLabel = u"Group %1"_s.arg(n / 10);
                    state.locationGuid = QByteArray(16, 'l');
                    state.locationLabel = u"Home"_s;
                    const int index = m_sim->addLamp(state);
                    if (index < 0)
                        return;
                    m_addresses.append(m_sim->addressOf(index));
                }
                m_hub = m_sim->hubAddress();
                QObject::connect(m_sim, &LampSimulator::datagramReceived, m_sim,
                                 [&arrivals, &clock](int lamp, const QByteArray &bytes) {
                                     if (lamp >= 0 && bytes.size() >= LifxMessage::headerSize)
                                         arrivals.note(lamp, LifxFrame::u16(bytes, 32),
                                                       static_cast<double>(clock.nsecsElapsed()) / 1e9);
                                 });
            },
            Qt::BlockingQueuedConnection);
    }
    ~SimThread()
    {
        QMetaObject::invokeMethod(&m_home, [this] { delete m_sim; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    SimThread(const SimThread &) = delete;
    SimThread &operator=(const SimThread &) = delete;

    bool ready(qsizetype lamps) const { return m_addresses.size() == lamps; }
    const QStringList &addresses() const { return m_addresses; }
    QString hub() const { return m_hub; }
    double cpu() const { return cpuSeconds(m_cpuClock); }

private:
    QThread m_thread;
    QObject m_home;
    LampSimulator *m_sim = nullptr;
    QStringList m_addresses;
    QString m_hub;
    clockid_t m_cpuClock{};
};

int labelledCount(const EngineRoom &engine)
{
    int labelled = 0;
    for (const PlistValue &lamp : engine.registrySnapshot().values())
        if (!lamp.toDict().string(u"label"_s).isEmpty())
            ++labelled;
    return labelled;
}

double median(const std::vector<double> &sorted)
{
    return sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
}

void run(int lamps, bool manual, double watchSeconds)
{
    const char *mode = manual ? "manual" : "broadcast";
    Arrivals arrivals;
    QElapsedTimer clock;
    clock.start();
    SimThread sim(lamps, arrivals, clock);
    if (!sim.ready(lamps)) {
        std::printf("%s %d lamps: cannot start the simulated lamps\n", mode, lamps);
        return;
    }
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(u"defaults.plist"_s));
    if (manual)
        defaults.setValue(u"manualIPAddresses"_s, sim.addresses().join(u'\n'));
    EngineRoom::Options options;
    options.broadcastAddress = sim.hub();

    const qint64 baseKb = statusKb("VmRSS:");
    resetPeakMemory();
    const double start = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    auto engine = std::make_unique<EngineRoom>(defaults, options);
    engine->startHeartbeat();
    const bool labelled = QTest::qWaitFor([&] { return labelledCount(*engine) == lamps; }, 600000);
    const double labelledAt = static_cast<double>(clock.nsecsElapsed()) / 1e9;

    const double processCpuBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - sim.cpu();
    const double engineCpuBefore = engineThreadsCpuSeconds();
    runEventLoopFor(watchSeconds);
    const double watched = static_cast<double>(clock.nsecsElapsed()) / 1e9 - labelledAt;
    const double engineCpu = engineThreadsCpuSeconds() - engineCpuBefore;
    const double processCpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - sim.cpu() - processCpuBefore;
    const qint64 peakKb = statusKb("VmHWM:");
    engine->stopHeartbeat();
    const qsizetype peakQueue = engine->sendQueue().peakSize();
    engine.reset();

    const double ideal = lamps * pacingSeconds;
    const double aim = std::max(passSeconds, (manual ? 2.5 : 1.5) * ideal);
    const double idealLabelled = (manual ? 2 * lamps - 1 : lamps) * pacingSeconds;
    const std::vector<double> lights = arrivals.intervals(LifxMessage::LightGet, labelledAt, labelledAt + watched);
    const std::vector<double> groups = arrivals.intervals(LifxMessage::DeviceGetGroup, start, labelledAt + watched);

    std::printf("%-9s %3d lamps (ideal N x 0.1 s = %5.1f s, aim %5.1f s), watched %.0f s\n", mode, lamps, ideal, aim,
                watched);
    std::printf("  labelled all:        %s %6.2f s   (ideal %s = %5.1f s)\n", labelled ? "in" : "NOT after",
                labelledAt - start, manual ? "(2N - 1) x 0.1 s" : "N x 0.1 s", idealLabelled);
    std::printf("  LIGHT_GET interval:  longest %6.2f s, median %6.2f s over %zu intervals   (ideal %5.1f s, aim %5.1f s)\n",
                lights.empty() ? 0.0 : lights.back(), median(lights), lights.size(), std::max(passSeconds, ideal),
                aim);
    const auto [asked, lastAsked] = arrivals.firstArrivals(LifxMessage::DeviceGetGroup);
    std::printf("  DEVICE_GETGROUP:     %d of %d lamps asked, the last %.2f s after the start; interval longest "
                "%6.2f s, median %6.2f s over %zu intervals\n",
                asked, lamps, lastAsked - start, groups.empty() ? 0.0 : groups.back(), median(groups), groups.size());
    std::printf("  queue peak:          %lld entries\n", static_cast<long long>(peakQueue));
    const double perPass = 1000.0 * passSeconds / watched;
    std::printf("  engine CPU per pass: %7.2f ms   (%.3f ms per lamp; the whole process less the simulator "
                "%.2f ms)\n",
                engineCpu * perPass, engineCpu * perPass / lamps, processCpu * perPass);
    std::printf("  resident memory:     %lld kB added at peak, %.1f kB per lamp\n",
                static_cast<long long>(peakKb - baseKb), static_cast<double>(peakKb - baseKb) / lamps);
    std::fflush(stdout);
}

QList<int> numbers(const QString &text)
{
    QList<int> result;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts))
        if (const int n = part.toInt(); n > 0)
            result.append(n);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("GLOWMERE_LOOPBACK_ONLY", "1");
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption secondsOption(u"seconds"_s, u"Seconds to watch each configuration (120)."_s, u"S"_s,
                                           u"120"_s);
    const QCommandLineOption lampsOption(u"lamps"_s, u"Numbers of lamps (10,50,200)."_s, u"LIST"_s, u"10,50,200"_s);
    const QCommandLineOption modesOption(u"modes"_s, u"broadcast, manual or both (broadcast,manual)."_s, u"LIST"_s,
                                         u"broadcast,manual"_s);
    // One configuration, in this process: how the bench runs each of them.
    const QCommandLineOption oneOption(u"one"_s, u"Run one configuration here: MODE:LAMPS."_s, u"CONFIG"_s);
    parser.addOptions({secondsOption, lampsOption, modesOption, oneOption});
    parser.process(app);
    const double seconds = std::max(1.0, parser.value(secondsOption).toDouble());
    if (parser.isSet(oneOption)) {
        const QStringList config = parser.value(oneOption).split(u':');
        run(config.value(1).toInt(), config.value(0) == u"manual"_s, seconds);
        return 0;
    }
    const QStringList modes = parser.value(modesOption).split(u',', Qt::SkipEmptyParts);
    for (const QString &mode : modes) {
        for (const int lamps : numbers(parser.value(lampsOption))) {
            QProcess one;
            one.setProcessChannelMode(QProcess::ForwardedOutputChannel);
            one.setProgram(QCoreApplication::applicationFilePath());
            one.setArguments({u"--one"_s, u"%1:%2"_s.arg(mode).arg(lamps), u"--seconds"_s,
                              QString::number(seconds)});
            one.start();
            if (!one.waitForFinished(-1) || one.exitCode() != 0)
                std::printf("%s %d lamps: the run failed\n", qPrintable(mode), lamps);
            std::fflush(stdout);
        }
    }
    return 0;
}
