#pragma once

#include <QtGlobal>

#include <functional>

// Where the random variation of schedule times draws from: each call answers the next
// uniformly distributed 32-bit value. Tests hand in a sequence of their own.
using ScheduleRandom = std::function<quint32()>;

// The process's one generator for schedule times, seeded once on first use.
ScheduleRandom sharedScheduleRandom();
