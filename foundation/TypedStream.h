#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// A colour object as the older non-keyed ("typedstream") archive form holds it: the
// kind of colour space and its components, alpha last.
struct TypedStreamColour
{
    enum class Kind { CalibratedRGB = 1, DeviceRGB = 2, CalibratedWhite = 3, DeviceWhite = 4, DeviceCMYK = 5 };

    Kind kind = Kind::DeviceRGB;
    // Red, green, blue and alpha; white and alpha; or cyan, magenta, yellow, black and alpha.
    QList<float> components;
};

struct TypedStreamColourResult
{
    std::optional<TypedStreamColour> colour;
    QString error; // why there is no colour

    bool ok() const { return colour.has_value(); }
};

// A reader of the non-keyed archive form, limited to what old effect records hold: one
// colour object (class NSColor on NSObject) of the RGB, white or CMYK kind. Any other
// class, kind or structure is refused with a reason; nothing in the data is trusted.
namespace TypedStream {

// Larger data is refused unread: a colour object takes well under a hundred bytes.
inline constexpr qsizetype MaximumColourArchiveSize = 4096;

TypedStreamColourResult readColour(const QByteArray &data);

} // namespace TypedStream
