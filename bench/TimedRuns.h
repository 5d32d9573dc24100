/*
 * Times a step run by run and prints one line with its median and its worst run.
 */
#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// The median and the worst of `runs` timed calls of a step, in milliseconds.
struct TimedFigures
{
    double medianMs;
    double worstMs;
};

inline TimedFigures timeRuns(int runs, const std::function<void(int)> &step)
{
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        step(i);
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // `runs` must be at least 1. With an even count the upper of the two middle times is taken as
    // the median: 200 runs give times[100], the 101st smallest.
    return {times[times.size() / 2], times.back()};
}

inline void printFigures(const char *what, const TimedFigures &figures)
{
    std::printf("%-58s median %7.3f ms   worst %7.3f ms\n", what, figures.medianMs, figures.worstMs);
}
