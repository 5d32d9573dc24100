#pragma once

#include "effects/ColourSlices.h"
#include "effects/EffectNode.h"

#include <QString>

#include <optional>

// Builds the row of colour slices an effect is played and drawn from: each node's
// colour held from its slice on, ramps of blended colours leading into each node, and
// the ramp that wraps from the last node round to the first. The effect bar owns one
// for its drawing; the runner uses one of its own.
class ColourSliceBuilder final
{
public:
    // Whether the cycle repeats: the colour before the first node is then the last
    // node's. Starts true.
    bool loops() const { return m_loops; }
    void setLoops(bool loops) { m_loops = loops; }
    // The colour before the first node of an effect that plays once; without one, a
    // transparent grey stands for "no colour yet".
    const std::optional<WarmthColour> &initialColor() const { return m_initialColor; }
    void setInitialColor(std::optional<WarmthColour> colour) { m_initialColor = std::move(colour); }
    // "RGB", "HSB" or "CMYK": the space ramps blend in.
    const QString &transitionmode() const { return m_transitionmode; }
    void setTransitionmode(const QString &mode) { m_transitionmode = mode; }

    // `count` slices of the nodes, which come in ascending order of position; nodes at
    // positions outside [0, 1) are left out. Nothing when no node is left. The
    // transition width `tw` is taken within 0..1.
    std::optional<ColourSlices> slicesArrayofSizeFromNodesTransitionWidthMode(int count, const EffectNodes &nodes,
                                                                             float tw, const QString &mode);

    // trunc(count × position) in single precision, kept within the slices.
    static int indexInArrayWithCountForPosition(int count, double position);

    // Writes the ramp that leads into slice `f` (a node's) from the colour held before
    // it, back towards slice `b` (the node before), over the part `tw` of the gap.
    void makeTransitionInArrayFromindexBackToIndexTransitionWidth(ColourSlices &slices, int f, int b, float tw) const;

    // c1 × p1 + c2 × p2 in the blend space of transitionmode().
    WarmthColour blendColourProportion1WithColourProportion2(const WarmthColour &c1, float p1, const WarmthColour &c2,
                                                             float p2) const;

    static WarmthColour newColorWithHueSaturationBrightnessAlphaWarmth(float hue, float saturation, float brightness,
                                                                       float alpha, qint64 kelvin);
    static WarmthColour newColorWithRedGreenBlueAlphaWarmth(float red, float green, float blue, float alpha,
                                                            qint64 kelvin);

private:
    bool m_loops = true;
    std::optional<WarmthColour> m_initialColor;
    QString m_transitionmode;
};
