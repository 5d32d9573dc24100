// Fuzz target: the sunrise/sunset service's reply as the schedules read it: the pair of
// times each "sunrisetype" picks, both or neither, in a few zones; each time of day of
// the reply's "results" read and turned into the local "HH:mm" of those zones. The
// whole input is also read as one time of day.
#include "engine/JsonReader.h"
#include "schedules/SunTimes.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// Whole, half and quarter hours, either side of UTC, and a zone that keeps summer
// time, on a day it changes.
const QDate Day(2031, 3, 30);
QList<QTimeZone> zones()
{
    return {QTimeZone::utc(), QTimeZone(5 * 3600 + 30 * 60), QTimeZone(-(9 * 3600 + 45 * 60)),
            QTimeZone("Europe/London")};
}

bool isLocalTime(const QString &text)
{
    return text.size() == 5 && text.at(2) == u':';
}

void readTime(const QString &text)
{
    const std::optional<QTime> time = SunTimes::timeOfDay(text);
    if (!time)
        return;
    if (!time->isValid())
        std::abort();
    for (const QTimeZone &zone : zones()) {
        if (zone.isValid() && !isLocalTime(SunTimes::localTimeText(*time, Day, zone)))
            std::abort();
    }
}

void readReply(const QString &text, const SunTimes::Kind &kind)
{
    for (const QTimeZone &zone : zones()) {
        QString problem;
        const std::optional<SunTimes::DayTimes> times = SunTimes::readReply(text, kind, Day, zone, &problem);
        // Both times or neither, and a reason whenever it is neither.
        if (!times && problem.isEmpty())
            std::abort();
        if (times && zone.isValid() && (!isLocalTime(times->sunrise) || !isLocalTime(times->sunset)))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const PlistDict results = dictionaryOfDictionariesFromJSON(text).value(u"results"_s).toDict();
    for (qint64 type = -1; type <= 4; ++type) {
        if (const std::optional<SunTimes::Kind> kind = SunTimes::kindForType(type)) {
            readReply(text, *kind);
            readTime(results.value(kind->morningKey).toString());
            readTime(results.value(kind->eveningKey).toString());
        }
    }
    readTime(text);
    return 0;
}
