#pragma once

#include <QString>

// An effect's cycle length as the editor's cycle slider gives it: only the largest
// non-zero unit is kept, so that at most one of the three is non-zero.
struct CycleLength
{
    int hours = 0;
    int mins = 0;
    int secs = 0;

    // "%i h", "%i m" or "%i s".
    QString display() const;
    qint64 seconds() const { return hours * 3600LL + mins * 60LL + secs; }

    // h = v⁶ × 0.375 hours, cut to its largest unit: 0.5 gives 21 s, 1.0 gives 22 m,
    // 2.0 gives 24 h; below about 0.31, 0 s.
    static CycleLength forSliderPosition(double v);
};
