#pragma once

#include <QByteArray>
#include <QColor>

#include <algorithm>
#include <array>
#include <optional>

// A colour as the application handles it: components and alpha as 32-bit floats in
// one colour space, and optionally a white temperature in kelvin.
//
// The temperature is not a component. It belongs to this one colour value: every
// conversion, and every colour made by a factory, starts without one, and the code
// that converts a colour and must keep the temperature attaches it again itself.
//
// A colour keeps the components it was made with. One made from hue, saturation and
// brightness answers those very floats, so that values read from an archive go back
// into one unchanged; its red, green and blue are derived on demand, and the other way
// round for a colour made from red, green and blue.
class WarmthColour final
{
public:
    enum class Space { DeviceRGB, CalibratedRGB, DeviceWhite, CalibratedWhite, DeviceCMYK };

    static constexpr qint64 MinimumKelvin = 2500;
    static constexpr qint64 MaximumKelvin = 9000;
    static constexpr qint64 DefaultKelvin = 3500;

    // Opaque black in device RGB, without temperature.
    WarmthColour();

    // `space` must be an RGB space for the first two factories and a white space for
    // the third; any other space is taken as the device space of the right family.
    static WarmthColour fromHsb(float hue, float saturation, float brightness, float alpha = 1.0f,
                                Space space = Space::DeviceRGB);
    static WarmthColour fromRgb(float red, float green, float blue, float alpha = 1.0f,
                                Space space = Space::DeviceRGB);
    static WarmthColour fromWhite(float white, float alpha = 1.0f, Space space = Space::DeviceWhite);
    static WarmthColour fromCmyk(float cyan, float magenta, float yellow, float black, float alpha = 1.0f);

    Space space() const { return m_space; }
    bool isRgb() const { return m_space == Space::DeviceRGB || m_space == Space::CalibratedRGB; }
    bool isWhite() const { return m_space == Space::DeviceWhite || m_space == Space::CalibratedWhite; }
    bool isCmyk() const { return m_space == Space::DeviceCMYK; }

    // Hue, saturation and brightness: read directly from RGB and white colours (a grey
    // reads as hue 0, saturation 0 and its grey level); a CMYK colour is read through
    // its calibrated-RGB conversion.
    float hueComponent() const;
    float saturationComponent() const;
    float brightnessComponent() const;
    // Red, green and blue, read the same way.
    float redComponent() const;
    float greenComponent() const;
    float blueComponent() const;
    // The grey level of a white colour; of any other, its conversion to white.
    float whiteComponent() const;
    // Cyan, magenta, yellow and black of a CMYK colour; of any other, its conversion.
    float cyanComponent() const;
    float magentaComponent() const;
    float yellowComponent() const;
    float blackComponent() const;
    float alphaComponent() const { return m_alpha; }

    // The colour in `space`, without temperature. Hue, saturation and brightness are
    // kept exactly between the two RGB spaces.
    WarmthColour convertedTo(Space space) const;

    // The attached temperature, or nothing.
    std::optional<qint64> kelvin() const { return m_kelvin; }
    // Attaches `kelvin` (replacing any earlier one); nothing removes it.
    void setKelvin(std::optional<qint64> kelvin) { m_kelvin = kelvin; }
    // True when a temperature is attached and lies within 2500..9000.
    bool hasUsableKelvin() const;
    static bool isUsableKelvin(qint64 kelvin) { return kelvin >= MinimumKelvin && kelvin <= MaximumKelvin; }
    // `kelvin` brought within 2500..9000: stored colours carry any temperature.
    static qint64 boundedKelvin(qint64 kelvin) { return std::clamp(kelvin, MinimumKelvin, MaximumKelvin); }

    // The archived colour of this colour: a keyed archive of {"hue", "saturation",
    // "brightness" (32-bit reals, device RGB), "kelvin"}. A colour without temperature
    // gets 3500 attached first, and keeps it.
    QByteArray archivedColour();
    // Reads an archived colour. Empty data gives nothing; data that is not an archived
    // colour gives opaque red in calibrated RGB without temperature. Both are logged.
    static std::optional<WarmthColour> colourUsingArchivedColour(const QByteArray &archive);
    // Reads the older non-keyed archive of a colour object that effect records without
    // "effectArchiveVersion" hold; the colour carries no temperature. Anything else
    // gives nothing and a log line.
    static std::optional<WarmthColour> colourUsingOldArchive(const QByteArray &archive);

    // For painting only: QColor's precision is too coarse to carry a colour further.
    QColor toQColor() const;

    // Equal when made alike: same space, same kind of components with the same values,
    // same alpha and temperature. A colour made from red, green and blue is not equal to
    // one made from the matching hue, saturation and brightness.
    friend bool operator==(const WarmthColour &, const WarmthColour &) = default;

private:
    enum class Model { Rgb, Hsb, White, Cmyk };

    WarmthColour(Space space, Model model, std::array<float, 4> components, float alpha);
    std::array<float, 3> rgb() const;
    std::array<float, 3> hsb() const;
    std::array<float, 4> cmyk() const;

    Space m_space = Space::DeviceRGB;
    Model m_model = Model::Rgb;
    std::array<float, 4> m_components{};
    float m_alpha = 1.0f;
    std::optional<qint64> m_kelvin;
};
