/*
 * Holds a colour as up to four floats tagged with the model they were given in, and derives other
 * models on demand through red, green and blue. The factories and conversions build through one
 * private constructor, which pins every component and leaves the temperature empty. A component
 * asked for in the colour's own model is the stored float itself; in another it is computed afresh
 * at each call. The spaces within a family differ only by their tag: no profile arithmetic takes
 * place.
 */
#include "colour/WarmthColour.h"

#include <algorithm>
#include <cmath>

namespace {

// Components are pinned to 0..1, as the device and calibrated spaces do; a value that
// is not a number counts as 0.
float pinned(float value)
{
    // A NaN fails both comparisons in std::clamp and would pass through it unchanged, so it is
    // caught first.
    if (std::isnan(value))
        return 0.0f;
    return std::clamp(value, 0.0f, 1.0f);
}

bool isRgbSpace(WarmthColour::Space space)
{
    return space == WarmthColour::Space::DeviceRGB || space == WarmthColour::Space::CalibratedRGB;
}

bool isWhiteSpace(WarmthColour::Space space)
{
    return space == WarmthColour::Space::DeviceWhite || space == WarmthColour::Space::CalibratedWhite;
}

// Splits the hue circle into six sectors and blends within one. Hue 0.25, saturation 0.5 and
// brightness 0.8 give sector 1.5, so p is 0.4, q is 0.6, and case 1 answers 0.6, 0.8, 0.4.
std::array<float, 3> rgbFromHsb(float hue, float saturation, float brightness)
{
    if (saturation == 0.0f)
        return {brightness, brightness, brightness};
    float sector = hue * 6.0f;
    if (sector >= 6.0f)
        sector = 0.0f; // hue 1 is red again
    const float whole = std::floor(sector);
    const float fraction = sector - whole;
    const float p = brightness * (1.0f - saturation);
    const float q = brightness * (1.0f - saturation * fraction);
    const float t = brightness * (1.0f - saturation * (1.0f - fraction));
    switch (static_cast<int>(whole)) {
    case 0: return {brightness, t, p};
    case 1: return {q, brightness, p};
    case 2: return {p, brightness, t};
    case 3: return {p, q, brightness};
    case 4: return {t, p, brightness};
    default: return {brightness, p, q};
    }
}

// The inverse of rgbFromHsb: 0.6, 0.8, 0.4 has its maximum in green, so hue is (2 - 0.5) / 6 =
// 0.25.
std::array<float, 3> hsbFromRgb(float red, float green, float blue)
{
    const float maximum = std::max({red, green, blue});
    const float minimum = std::min({red, green, blue});
    const float delta = maximum - minimum;
    const float brightness = maximum;
    const float saturation = maximum > 0.0f ? delta / maximum : 0.0f;
    // A grey has no hue; returning here also keeps the divisions below from dividing by zero.
    if (delta == 0.0f)
        return {0.0f, saturation, brightness};
    float hue;
    if (red == maximum)
        hue = (green - blue) / delta;
    else if (green == maximum)
        hue = 2.0f + (blue - red) / delta;
    else
        hue = 4.0f + (red - green) / delta;
    hue /= 6.0f;
    // Reds leaning to blue come out negative and wrap round: 1, 0, 0.5 gives -0.083, hence 0.917.
    if (hue < 0.0f)
        hue += 1.0f;
    return {hue, saturation, brightness};
}

// The grey level of an RGB colour, by the usual luminance weights.
float whiteFromRgb(const std::array<float, 3> &rgb)
{
    return pinned(0.299f * rgb[0] + 0.587f * rgb[1] + 0.114f * rgb[2]);
}

// Undercolour removal: black takes the common part, the inks the rest.
std::array<float, 4> cmykFromRgb(const std::array<float, 3> &rgb)
{
    const float black = 1.0f - std::max({rgb[0], rgb[1], rgb[2]});
    // Pure black leaves nothing to divide by, so its inks are set to 0 outright.
    if (black >= 1.0f)
        return {0.0f, 0.0f, 0.0f, 1.0f};
    // For 0.2, 0.4, 0.8 black is 0.2 and the rest 0.8, which gives cyan 0.75, magenta 0.5 and
    // yellow 0.
    const float rest = 1.0f - black;
    return {(1.0f - rgb[0] - black) / rest, (1.0f - rgb[1] - black) / rest, (1.0f - rgb[2] - black) / rest,
            black};
}

std::array<float, 3> rgbFromCmyk(const std::array<float, 4> &cmyk)
{
    const float rest = 1.0f - cmyk[3];
    return {(1.0f - cmyk[0]) * rest, (1.0f - cmyk[1]) * rest, (1.0f - cmyk[2]) * rest};
}

} // namespace

WarmthColour::WarmthColour() = default;

// Pinning does not wrap: a hue of 1.2 becomes 1, not 0.2. Values already in range stay bit for bit
// the same, which lets convertedTo pass components through here unharmed.
WarmthColour::WarmthColour(Space space, Model model, std::array<float, 4> components, float alpha)
    : m_space(space), m_model(model), m_alpha(pinned(alpha))
{
    for (std::size_t i = 0; i < components.size(); ++i)
        m_components[i] = pinned(components[i]);
}

WarmthColour WarmthColour::fromHsb(float hue, float saturation, float brightness, float alpha, Space space)
{
    return {isRgbSpace(space) ? space : Space::DeviceRGB, Model::Hsb, {hue, saturation, brightness, 0.0f}, alpha};
}

WarmthColour WarmthColour::fromRgb(float red, float green, float blue, float alpha, Space space)
{
    return {isRgbSpace(space) ? space : Space::DeviceRGB, Model::Rgb, {red, green, blue, 0.0f}, alpha};
}

WarmthColour WarmthColour::fromWhite(float white, float alpha, Space space)
{
    return {isWhiteSpace(space) ? space : Space::DeviceWhite, Model::White, {white, 0.0f, 0.0f, 0.0f}, alpha};
}

WarmthColour WarmthColour::fromCmyk(float cyan, float magenta, float yellow, float black, float alpha)
{
    return {Space::DeviceCMYK, Model::Cmyk, {cyan, magenta, yellow, black}, alpha};
}

std::array<float, 3> WarmthColour::rgb() const
{
    const auto &c = m_components;
    switch (m_model) {
    case Model::Rgb: return {c[0], c[1], c[2]};
    case Model::Hsb: return rgbFromHsb(c[0], c[1], c[2]);
    case Model::White: return {c[0], c[0], c[0]};
    case Model::Cmyk: return rgbFromCmyk(c);
    }
    return {};
}

// White is answered without a detour through RGB; only RGB and CMYK components need the
// calculation.
std::array<float, 3> WarmthColour::hsb() const
{
    const auto &c = m_components;
    switch (m_model) {
    case Model::Hsb: return {c[0], c[1], c[2]};
    case Model::White: return {0.0f, 0.0f, c[0]};
    case Model::Rgb:
    case Model::Cmyk: break;
    }
    const auto [red, green, blue] = rgb();
    return hsbFromRgb(red, green, blue);
}

std::array<float, 4> WarmthColour::cmyk() const
{
    if (m_model == Model::Cmyk)
        return m_components;
    return cmykFromRgb(rgb());
}

float WarmthColour::hueComponent() const { return hsb()[0]; }
float WarmthColour::saturationComponent() const { return hsb()[1]; }
float WarmthColour::brightnessComponent() const { return hsb()[2]; }
float WarmthColour::redComponent() const { return rgb()[0]; }
float WarmthColour::greenComponent() const { return rgb()[1]; }
float WarmthColour::blueComponent() const { return rgb()[2]; }
// A white colour's level skips the luminance weights and so their rounding; pure red, by contrast,
// reads as 0.299.
float WarmthColour::whiteComponent() const { return m_model == Model::White ? m_components[0] : whiteFromRgb(rgb()); }
float WarmthColour::cyanComponent() const { return cmyk()[0]; }
float WarmthColour::magentaComponent() const { return cmyk()[1]; }
float WarmthColour::yellowComponent() const { return cmyk()[2]; }
float WarmthColour::blackComponent() const { return cmyk()[3]; }

WarmthColour WarmthColour::convertedTo(Space space) const
{
    if (isRgbSpace(space)) {
        // The model is kept along with the floats, so a colour made from hue, saturation and
        // brightness does not become an RGB one.
        if (isRgb())
            return {space, m_model, m_components, m_alpha};
        const auto [red, green, blue] = rgb();
        return {space, Model::Rgb, {red, green, blue, 0.0f}, m_alpha};
    }
    if (isWhiteSpace(space))
        return {space, Model::White, {whiteComponent(), 0.0f, 0.0f, 0.0f}, m_alpha};
    // Only the CMYK space is left at this point.
    return {Space::DeviceCMYK, Model::Cmyk, cmyk(), m_alpha};
}

bool WarmthColour::hasUsableKelvin() const
{
    // Both bounds count as usable: 2500 and 9000 pass, 2499 does not.
    return m_kelvin && isUsableKelvin(*m_kelvin);
}

QColor WarmthColour::toQColor() const
{
    const auto [red, green, blue] = rgb();
    return QColor::fromRgbF(red, green, blue, m_alpha);
}
