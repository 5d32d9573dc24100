/*
 * Hands out functions that all draw from one static random generator.
 */
#include "schedules/ScheduleRandom.h"

#include <QRandomGenerator>

ScheduleRandom sharedScheduleRandom()
{
    return [] {
        static QRandomGenerator generator(QRandomGenerator::system()->generate());
        return generator.generate();
    };
}
