/*
 * Turns colour nodes placed along a cycle into an array of `count` colours. The array is first
 * filled with hard steps, each slice holding the colour of the node last reached; transitions are
 * then blended over it, backwards from each node's slice. indexInArrayWithCountForPosition() maps
 * positions to slices for both passes, so steps and blends use the same indices. The mode is kept
 * in m_transitionmode, where the blend method reads it.
 */
#include "effects/ColourSliceBuilder.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// std::clamp() would hand NaN on; as 0 it means no transition.
float widthWithinRange(float tw)
{
    if (std::isnan(tw))
        return 0.0f;
    return std::clamp(tw, 0.0f, 1.0f);
}

int truncated(float value)
{
    return static_cast<int>(value);
}

// A blended temperature made whole, within what a kelvin value can hold: temperatures
// come from stored records unchecked, and a float beyond the integer range has no
// integer part to take.
qint64 wholeKelvin(float value)
{
    constexpr float limit = 1e15f;
    if (std::isnan(value))
        return 0;
    return static_cast<qint64>(std::clamp(value, -limit, limit));
}

// A colour without a kelvin value counts as 0, so halfway between 4000 and none is 2000.
float kelvinOf(const WarmthColour &colour)
{
    return static_cast<float>(colour.kelvin().value_or(0));
}

// Kelvin is set again so that it does not depend on what the conversion carries over.
WarmthColour heldColour(const WarmthColour &colour)
{
    WarmthColour held = colour.convertedTo(WarmthColour::Space::CalibratedRGB);
    held.setKelvin(colour.kelvin());
    return held;
}

} // namespace

std::optional<ColourSlices> ColourSliceBuilder::slicesArrayofSizeFromNodesTransitionWidthMode(int count,
                                                                                              const EffectNodes &nodes,
                                                                                              float tw,
                                                                                              const QString &mode)
{
    m_transitionmode = mode;
    EffectNodes usable;
    for (const EffectNode &node : nodes) {
        if (isUsableNodePosition(node.position))
            usable.append(node);
    }
    if (usable.isEmpty())
        return std::nullopt;

    EffectNode before;
    // When looping, the last node's colour runs on across the seam up to the first node.
    if (m_loops)
        before = usable.last();
    else
        before.colour = m_initialColor.value_or(WarmthColour::fromRgb(0.8f, 0.8f, 0.8f, 0.0f));

    ColourSlices slices;
    slices.reserve(std::max(count, 0));
    const EffectNode *current = &before;
    qsizetype k = 0;
    for (int i = 0; i < count; ++i) {
        // Ten slices with nodes at 0.25 and 0.5 give indices 2 and 5: slices 0 and 1 take
        // `before`, 2 to 4 the first node and 5 to 9 the second. This relies on nodes in ascending
        // order of position, and k moves on by at most one node per slice.
        if (indexInArrayWithCountForPosition(count, usable[k].position) <= i) {
            current = &usable[k];
            if (k + 1 < usable.size())
                ++k;
        }
        slices.append(heldColour(current->colour));
    }

    const int made = static_cast<int>(slices.size());
    if (made == 0)
        return slices;
    // Later nodes go first, so that each blend reads the preceding node's slices before that
    // node's own transition rewrites them.
    for (qsizetype j = usable.size() - 1; j >= 1; --j)
        makeTransitionInArrayFromindexBackToIndexTransitionWidth(
            slices, indexInArrayWithCountForPosition(made, usable[j].position),
            indexInArrayWithCountForPosition(made, usable[j - 1].position), tw);
    // The first node's transition reaches back towards the last node across the start of the
    // array; with a single node both indices are equal and nothing is blended.
    makeTransitionInArrayFromindexBackToIndexTransitionWidth(
        slices, indexInArrayWithCountForPosition(made, usable.first().position),
        indexInArrayWithCountForPosition(made, usable.last().position), tw);
    return slices;
}

// Ten slices and position 0.37 give 3.7, hence slice 3.
int ColourSliceBuilder::indexInArrayWithCountForPosition(int count, double position)
{
    if (count <= 0 || !std::isfinite(position))
        return 0;
    const float index = std::trunc(static_cast<float>(count) * static_cast<float>(position));
    // A position just below 1 may round up to the end in single precision.
    return truncated(std::clamp(index, 0.0f, static_cast<float>(count - 1)));
}

// Blends the slices after e up to f, where e lies the fraction `tw` of the way from f back to b.
// With f 8, b 2 and tw 0.5, e is 5: slice 8 gets c1 in full, 7 two thirds of it and 6 one third.
void ColourSliceBuilder::makeTransitionInArrayFromindexBackToIndexTransitionWidth(ColourSlices &slices, int f, int b,
                                                                                  float tw) const
{
    const int n = static_cast<int>(slices.size());
    tw = widthWithinRange(tw);
    if (tw < 0.01f || f < 0 || f >= n || b < 0 || b >= n)
        return;
    int e = b;
    if (f > b)
        e = f - truncated(static_cast<float>(f - b) * tw);
    // Here b lies after f, so the distance wraps: with n 10, f 1, b 5 and tw 0.5 it is 6, half of
    // that is 3, and e goes from -2 to 8.
    if (e > f) {
        e = f - truncated(static_cast<float>(f - b + n) * tw);
        if (e < 0)
            e += n;
    }
    if (e == f)
        return;

    const int length = e < f ? f - e : n - e + f;
    if (length < 2)
        return;
    // These are copies because the first write already replaces slices[f].
    const WarmthColour c1 = slices[f];
    const WarmthColour c2 = slices[e];
    const float step = 1.0f / static_cast<float>(length);
    float p1 = 1.0f;
    float p2 = 0.0f;
    auto write = [&](int index) {
        slices[index] = blendColourProportion1WithColourProportion2(c1, p1, c2, p2);
        p1 -= step;
        p2 += step;
    };
    if (e < f) {
        for (int index = f; index > e; --index)
            write(index);
    } else {
        for (int index = f; index >= 0; --index)
            write(index);
        for (int index = n - 1; index > e; --index)
            write(index);
    }
}

WarmthColour ColourSliceBuilder::blendColourProportion1WithColourProportion2(const WarmthColour &c1, float p1,
                                                                             const WarmthColour &c2, float p2) const
{
    auto mix = [p1, p2](float a, float b) { return a * p1 + b * p2; };
    const qint64 kelvin = wholeKelvin(mix(kelvinOf(c1), kelvinOf(c2)));
    if (m_transitionmode == "RGB"_L1)
        return newColorWithRedGreenBlueAlphaWarmth(mix(c1.redComponent(), c2.redComponent()),
                                                   mix(c1.greenComponent(), c2.greenComponent()),
                                                   mix(c1.blueComponent(), c2.blueComponent()),
                                                   mix(c1.alphaComponent(), c2.alphaComponent()), kelvin);
    // Hue is mixed as a plain number: 0.9 and 0.1 in equal parts meet at 0.5, not at 0.
    if (m_transitionmode == "HSB"_L1)
        return newColorWithHueSaturationBrightnessAlphaWarmth(mix(c1.hueComponent(), c2.hueComponent()),
                                                              mix(c1.saturationComponent(), c2.saturationComponent()),
                                                              mix(c1.brightnessComponent(), c2.brightnessComponent()),
                                                              mix(c1.alphaComponent(), c2.alphaComponent()), kelvin);
    if (m_transitionmode == "CMYK"_L1) {
        const WarmthColour a = c1.convertedTo(WarmthColour::Space::DeviceCMYK);
        const WarmthColour b = c2.convertedTo(WarmthColour::Space::DeviceCMYK);
        return WarmthColour::fromCmyk(mix(a.cyanComponent(), b.cyanComponent()),
                                      mix(a.magentaComponent(), b.magentaComponent()),
                                      mix(a.yellowComponent(), b.yellowComponent()),
                                      mix(a.blackComponent(), b.blackComponent()),
                                      mix(a.alphaComponent(), b.alphaComponent()));
    }
    // Any other mode mixes nothing: the slices written, f included, all take c2.
    return c2;
}

WarmthColour ColourSliceBuilder::newColorWithHueSaturationBrightnessAlphaWarmth(float hue, float saturation,
                                                                                float brightness, float alpha,
                                                                                qint64 kelvin)
{
    // Blended slices come out in device RGB here, whereas slices outside a transition stay in
    // calibrated RGB.
    WarmthColour colour = WarmthColour::fromHsb(hue, saturation, brightness, alpha, WarmthColour::Space::DeviceRGB);
    colour.setKelvin(kelvin);
    return colour;
}

WarmthColour ColourSliceBuilder::newColorWithRedGreenBlueAlphaWarmth(float red, float green, float blue, float alpha,
                                                                     qint64 kelvin)
{
    WarmthColour colour = WarmthColour::fromRgb(red, green, blue, alpha, WarmthColour::Space::DeviceRGB);
    colour.setKelvin(kelvin);
    return colour;
}
