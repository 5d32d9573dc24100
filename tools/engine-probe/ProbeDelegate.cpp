/*
 * Turns each engine callback into one line on standard output, such as "newZoneAdded thread=main".
 * Callbacks may come on different threads, so they share one print method that names the current
 * thread and writes under a lock.
 */
#include "tools/engine-probe/ProbeDelegate.h"

#include "engine/ThreadName.h"
#include "foundation/Dispatch.h"

#include <cstdio>

using namespace Qt::StringLiterals;

void ProbeDelegate::newLampsAdded() { print(u"newLampsAdded"_s); }
void ProbeDelegate::lampStatesChanged() { print(u"lampStatesChanged"_s); }
void ProbeDelegate::lampZoneStatesChanged() { print(u"lampZoneStatesChanged"_s); }
void ProbeDelegate::newZoneAdded() { print(u"newZoneAdded"_s); }

void ProbeDelegate::engineIsSsearching(bool searching)
{
    print(searching ? u"engineIsSsearching: YES"_s : u"engineIsSsearching: NO"_s);
}

void ProbeDelegate::print(const QString &call)
{
    QString thread = u"main"_s;
    if (!Dispatch::isMainThread()) {
        const std::string name = ThreadName::current();
        thread = name.empty() ? u"other"_s : QString::fromStdString(name);
    }
    const QByteArray line = (call + u" thread="_s + thread + u'\n').toUtf8();
    // Held over both write and flush, so lines from two threads cannot mix.
    std::lock_guard lock(m_mutex);
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}
