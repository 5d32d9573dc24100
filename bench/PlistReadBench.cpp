// Time to read large binary property lists: a 200,000-element array, and an effect file
// of about 3 MB (nodes each holding an archived colour), parsed and then decoded node by
// node. libplist's own parse of the same bytes is timed beside each: reading must stay
// within a few times of it, growing linearly with the size.
//   ./plist_read_bench
#include "colour/WarmthColour.h"
#include "effects/EffectRecord.h"
#include "foundation/PlistFile.h"

#include <QElapsedTimer>

#include <plist/plist.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int rounds = 5;

// The median milliseconds of `work` over the rounds.
double medianMs(const std::function<void()> &work)
{
    std::vector<double> ms;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        work();
        ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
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

void report(const char *what, const QByteArray &bytes, double oursMs)
{
    const double theirs = libplistParseMs(bytes);
    std::printf("%s (%.1f MB): read %.1f ms, libplist's parse alone %.1f ms (%.1f times)\n", what,
                static_cast<double>(bytes.size()) / 1e6, oursMs, theirs, oursMs / theirs);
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

} // namespace

int main()
{
    const QByteArray array = largeArray(200'000);
    if (array.isEmpty())
        return std::puts("the array could not be written"), 1;
    PlistReadResult read;
    report("200,000-element array", array, medianMs([&] { read = PlistFile::parse(array); }));
    if (read.value.toArray().size() != 200'000)
        return std::printf("the array was not read: %s\n", qPrintable(read.error)), 1;

    const QByteArray effect = largeEffect(7'800);
    if (effect.isEmpty())
        return std::puts("the effect could not be written"), 1;
    PlistReadLimits limits;
    limits.maxBytes = 4 * 1024 * 1024;
    report("effect file, parsed", effect, medianMs([&] { read = PlistFile::parse(effect, limits); }));
    if (!read.ok())
        return std::printf("the effect was not read: %s\n", qPrintable(read.error)), 1;
    qsizetype decoded = 0;
    report("effect file, parsed and its nodes decoded", effect, medianMs([&] {
               decoded = EffectRecord::decodedNodes(PlistFile::parse(effect, limits).value.toDict()).size();
           }));
    std::printf("%lld nodes decoded\n", static_cast<long long>(decoded));
    return 0;
}
