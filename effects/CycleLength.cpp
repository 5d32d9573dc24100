/*
 * Maps a slider position to a cycle length on a sixth-power curve, which leaves much of the travel
 * to short cycles, and words a length for display in its largest non-zero unit.
 */
#include "effects/CycleLength.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The slider's range ends at 24 hours; a stored position beyond it is taken at that end.
constexpr double LongestPosition = 2.0;

} // namespace

QString CycleLength::display() const
{
    if (hours >= 1)
        return u"%1 h"_s.arg(hours);
    if (mins >= 1)
        return u"%1 m"_s.arg(mins);
    return u"%1 s"_s.arg(secs);
}

CycleLength CycleLength::forSliderPosition(double v)
{
    v = std::isfinite(v) ? std::clamp(v, 0.0, LongestPosition) : 0.0;
    // Position 1.0 gives 0.375 h, or 22.5 minutes: hours is 0, mins 22 and secs 30, and the
    // seconds are then dropped.
    const float h = static_cast<float>(std::pow(v, 6.0)) * 0.375f;
    CycleLength length;
    length.hours = static_cast<int>(h);
    const float m = (h - static_cast<float>(length.hours)) * 60.0f;
    length.mins = static_cast<int>(m);
    const float s = (m - static_cast<float>(length.mins)) * 60.0f;
    length.secs = static_cast<int>(s);
    if (length.hours >= 1) {
        length.mins = 0;
        length.secs = 0;
    } else if (length.mins >= 1) {
        length.secs = 0;
    }
    return length;
}
