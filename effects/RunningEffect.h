#pragma once

#include "effects/EffectNode.h"

#include <QString>

// What an effect runner plays: built by a control strip from a stored effect record, or
// by the effect editor from its controls.
struct RunningEffect
{
    // Longer cycles are cut to this length (the editor's longest is 24 hours).
    static constexpr qint64 MaximumCycleLength = 24 * 3600;

    qint64 cycleLength = 0;       // seconds; 0 means nothing can run
    EffectNodes nodes;            // ascending by position
    bool loops = false;           // repeat the cycle, or play it once
    float transitions = 0.0f;     // transition width, 0..1
    QString transitionMode;       // "RGB", "HSB" or "CMYK"
    QString effectID;             // carried along, not used by the runner
};
