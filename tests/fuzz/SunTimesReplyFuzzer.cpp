// Fuzz target: the sunrise/sunset service's reply as the schedules read it: the JSON
// text, its "results", the pair of times each "sunrisetype" picks, each time of day
// read and turned into the local "HH:mm" of a few zones. The whole input is also read
// as one time of day.
#include "engine/JsonReader.h"
#include "schedules/SunTimes.h"

#include <QDate>
#include <QString>
#include <QTimeZone>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

void readTime(const QString &text)
{
    const std::optional<QTime> time = SunTimes::timeOfDay(text);
    if (!time)
        return;
    if (!time->isValid())
        std::abort();
    // Whole, half and quarter hours, either side of UTC, and a zone that keeps summer
    // time, on a day it changes.
    for (const QTimeZone &zone :
         {QTimeZone::utc(), QTimeZone(5 * 3600 + 30 * 60), QTimeZone(-(9 * 3600 + 45 * 60)),
          QTimeZone("Europe/London")}) {
        const QString local = SunTimes::localTimeText(*time, QDate(2031, 3, 30), zone);
        if (zone.isValid() && (local.size() != 5 || local.at(2) != u':'))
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
            readTime(results.value(kind->morningKey).toString());
            readTime(results.value(kind->eveningKey).toString());
        }
    }
    readTime(text);
    return 0;
}
