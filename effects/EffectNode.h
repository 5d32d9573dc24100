#pragma once

#include "colour/WarmthColour.h"

#include <QList>

#include <algorithm>
#include <cmath>

// One colour node of an effect: where along the cycle it lies and its colour, which
// may carry a temperature.
struct EffectNode
{
    double position = 0.0;
    WarmthColour colour;

    friend bool operator==(const EffectNode &, const EffectNode &) = default;
};

using EffectNodes = QList<EffectNode>;

// A node position the slice builder accepts: finite and within [0, 1).
inline bool isUsableNodePosition(double position)
{
    return std::isfinite(position) && position >= 0.0 && position < 1.0;
}

// The last position below 1 that stays below 1 in single precision, as the slice
// builder computes.
inline constexpr double LargestNodePosition = 1.0 - 1.0 / 16777216.0;

// `position` brought within [0, 1); not finite gives 0.
inline double nodePositionWithinCycle(double position)
{
    return std::isfinite(position) ? std::clamp(position, 0.0, LargestNodePosition) : 0.0;
}
