// The archived colour: the stored and dragged form of a colour with its temperature,
// and the reader of the older non-keyed form of a colour object.
#include "colour/WarmthColour.h"

#include "foundation/KeyedArchive.h"
#include "foundation/Log.h"
#include "foundation/TypedStream.h"

using namespace Qt::StringLiterals;

namespace {

// The writer and the reader share these keys. If one of the first three were renamed, colours
// already stored would read back as the fallback red; with the last renamed, they would get the
// default temperature.
const QString HueKey = u"hue"_s;
const QString SaturationKey = u"saturation"_s;
const QString BrightnessKey = u"brightness"_s;
const QString KelvinKey = u"kelvin"_s;

// Four bytes to a group: the bytes 01 to 06 give "01020304 0506".
QString hexGroups(const QByteArray &bytes)
{
    QString text;
    for (qsizetype i = 0; i < bytes.size(); i += 4) {
        if (i > 0)
            text += u' ';
        text += QString::fromLatin1(bytes.mid(i, 4).toHex());
    }
    return text;
}

// Data described as the platform describes it in log lines: its length and its bytes
// in hexadecimal, long data shortened to its first 16 and last 8 bytes.
QString describeData(const QByteArray &data)
{
    // The limit of 24 is 16 + 8, so the two parts of shortened data never overlap; 30 bytes leave
    // out 6.
    QString bytes = data.size() <= 24 ? hexGroups(data)
                                      : hexGroups(data.left(16)) + u" ... "_s + hexGroups(data.right(8));
    return u"{length = %1, bytes = 0x%2}"_s.arg(data.size()).arg(bytes);
}

} // namespace

// Not const: a colour without a temperature takes the default here and keeps it afterwards.
QByteArray WarmthColour::archivedColour()
{
    if (!m_kelvin)
        m_kelvin = DefaultKelvin;
    // The reader builds its colour in device RGB, so the components are converted to that space
    // first.
    const WarmthColour device = convertedTo(Space::DeviceRGB);
    return KeyedArchive::archivedDictionary({
        {HueKey, device.hueComponent()},
        {SaturationKey, device.saturationComponent()},
        {BrightnessKey, device.brightnessComponent()},
        {KelvinKey, *m_kelvin},
    });
}

std::optional<WarmthColour> WarmthColour::colourUsingArchivedColour(const QByteArray &archive)
{
    if (archive.isEmpty()) {
        logLine(LogLevel::Error, u"unable to make colour with nil archive"_s);
        return std::nullopt;
    }
    const KeyedArchiveResult result = KeyedArchive::unarchivedDictionary(archive);
    // A refused archive gives a null value for each key, so it takes the same path below as an
    // archive with a component missing.
    const auto component = [&result](const QString &key) { return result.ok() ? result.root->value(key) : PlistValue(); };
    const PlistValue hue = component(HueKey);
    const PlistValue saturation = component(SaturationKey);
    const PlistValue brightness = component(BrightnessKey);
    if (hue.isNull() || saturation.isNull() || brightness.isNull()) {
        logLine(LogLevel::Error, u"unable to make colour using archived colour: "_s + describeData(archive));
        if (!result.ok())
            logLine(LogLevel::Detailed, u"archived colour refused: "_s + result.error);
        // Hue 1 is red, like hue 0: unreadable data yields an opaque, fully saturated red, while
        // an empty archive yields no colour at all.
        return fromHsb(1.0f, 1.0f, 1.0f, 1.0f, Space::CalibratedRGB);
    }
    WarmthColour colour = fromHsb(static_cast<float>(hue.toReal()), static_cast<float>(saturation.toReal()),
                                  static_cast<float>(brightness.toReal()), 1.0f, Space::DeviceRGB);
    const PlistValue kelvin = component(KelvinKey);
    // A missing temperature is no error, unlike a missing hue, saturation or brightness.
    colour.setKelvin(kelvin.isNull() ? DefaultKelvin : kelvin.toInteger());
    return colour;
}

std::optional<WarmthColour> WarmthColour::colourUsingOldArchive(const QByteArray &archive)
{
    const TypedStreamColourResult result = TypedStream::readColour(archive);
    if (!result.ok()) {
        logLine(LogLevel::Error, u"unable to read old-form colour: "_s + result.error);
        return std::nullopt;
    }
    // The indexing below counts on readColour() to deliver as many components as the kind needs:
    // four for RGB, two for white, five for CMYK.
    const QList<float> &c = result.colour->components;
    switch (result.colour->kind) {
    case TypedStreamColour::Kind::CalibratedRGB: return fromRgb(c[0], c[1], c[2], c[3], Space::CalibratedRGB);
    case TypedStreamColour::Kind::DeviceRGB: return fromRgb(c[0], c[1], c[2], c[3], Space::DeviceRGB);
    case TypedStreamColour::Kind::CalibratedWhite: return fromWhite(c[0], c[1], Space::CalibratedWhite);
    case TypedStreamColour::Kind::DeviceWhite: return fromWhite(c[0], c[1], Space::DeviceWhite);
    case TypedStreamColour::Kind::DeviceCMYK: return fromCmyk(c[0], c[1], c[2], c[3], c[4]);
    }
    // Reached only when `kind` holds none of the values listed above.
    return std::nullopt;
}
