// Time to read large binary property lists: a 200,000-element array, and effect files
// of 7,800 and of 31,200 nodes (about 3 and 13 MB, each node holding an archived
// colour), parsed, decoded node by node, and both. libplist's own parse of the same
// bytes is timed beside each: reading must stay within a few times of it, growing
// linearly with the size. Times are the reading thread's own CPU time, the median of
// several rounds, so that other work on the machine does not count.
//   ./plist_read_bench
#include "colour/WarmthColour.h"
#include "effects/EffectRecord.h"
#include "foundation/PlistFile.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int rounds = 7;

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The median CPU milliseconds of `work` over the rounds.
double medianMs(const std::function<void()> &work)
{
    std::vector<double> ms;
    for (int round = 0; round < rounds; ++round) {
        const double start = threadCpuMs();
        work();
        ms.push_back(threadCpuMs() - start);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

double libplistParseMs(const QByteArray &bytes)
{
    return medianMs([&] {
        plist_t root = nullptr;
        plist_from_bin(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root);
        plist_free(root);
    });
}

void report(const char *what, double oursMs, double libplistMs)
{
    std::printf("  %-34s %8.1f ms  (%.1f times libplist's parse)\n", what, oursMs, oursMs / libplistMs);
}

QByteArray largeArray(int count)
{
    PlistArray array;
    for (int i = 0; i < count; ++i)
        array.append(qint64(i) * 7919);
    return PlistFile::toBinary(array);
}

// An effect record of `nodes` nodes, each a distinct archived colour and a position.
QByteArray largeEffect(int nodes)
{
    PlistArray list;
    for (int i = 0; i < nodes; ++i) {
        PlistDict node;
        node.insert(EffectRecord::PositionKey, static_cast<double>(i) / nodes);
        node.insert(EffectRecord::ColourKey,
                    WarmthColour::fromHsb(static_cast<float>(i % 360) / 360.0f, 0.5f + static_cast<float>(i % 50) / 100.0f,
                                          1.0f)
                        .archivedColour());
        list.append(node);
    }
    PlistDict record;
    record.insert(EffectRecord::NameKey, u"Large"_s);
    record.insert(EffectRecord::ArchiveVersionKey, EffectRecord::CurrentArchiveVersion);
    record.insert(EffectRecord::NodesKey, list);
    return PlistFile::toBinary(record);
}

bool reportEffect(int nodes)
{
    const QByteArray effect = largeEffect(nodes);
    if (effect.isEmpty())
        return std::puts("the effect could not be written"), false;
    const PlistReadResult parsed = PlistFile::parse(effect);
    if (!parsed.ok())
        return std::printf("the effect was not read: %s\n", qPrintable(parsed.error)), false;
    const PlistDict record = parsed.value.toDict();
    qsizetype decoded = 0;
    const double libplist = libplistParseMs(effect);
    std::printf("effect file of %d nodes (%.1f MB): libplist's parse alone %.1f ms\n", nodes,
                static_cast<double>(effect.size()) / 1e6, libplist);
    report("parsed", medianMs([&] { PlistFile::parse(effect); }), libplist);
    report("its nodes decoded", medianMs([&] { decoded = EffectRecord::decodedNodes(record).size(); }), libplist);
    report("parsed and its nodes decoded", medianMs([&] {
               decoded = EffectRecord::decodedNodes(PlistFile::parse(effect).value.toDict()).size();
           }), libplist);
    if (decoded != nodes)
        return std::printf("%lld of %d nodes decoded\n", static_cast<long long>(decoded), nodes), false;
    return true;
}

} // namespace

int main()
{
    const QByteArray array = largeArray(200'000);
    if (array.isEmpty())
        return std::puts("the array could not be written"), 1;
    PlistReadResult read;
    const double libplist = libplistParseMs(array);
    std::printf("200,000-element array (%.1f MB): libplist's parse alone %.1f ms\n",
                static_cast<double>(array.size()) / 1e6, libplist);
    report("read", medianMs([&] { read = PlistFile::parse(array); }), libplist);
    if (read.value.toArray().size() != 200'000)
        return std::printf("the array was not read: %s\n", qPrintable(read.error)), 1;

    for (const int nodes : {7'800, 31'200})
        if (!reportEffect(nodes))
            return 1;
    return 0;
}
