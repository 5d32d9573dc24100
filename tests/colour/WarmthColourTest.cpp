/*
 * Checks a colour value that can be held as RGB, hue/saturation/brightness, grey or CMYK and may
 * carry a temperature in kelvin. The first tests convert colours between spaces and read their
 * components back, with a small tolerance where arithmetic is involved and exactly where a value
 * must be carried over untouched. The archive tests then write colours to bytes, read them back,
 * and feed the reader damaged or foreign data. Failed reads are judged both by the returned value
 * and by the message captured from standard error.
 */
#include "colour/WarmthColour.h"

#include "foundation/KeyedArchive.h"
#include "tests/foundation/ArchiveFixtures.h"
#include "tests/foundation/TypedStreamFixtures.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <limits>

using namespace Qt::StringLiterals;
using Space = WarmthColour::Space;

namespace {

// About eight steps of a 32-bit float near 1, enough for the rounding of a conversion. Checks that
// a value was stored or copied unchanged use exact equality instead.
constexpr float Tolerance = 1e-6f;

// Compares hue as a plain number, so 0 and 1 count as different although both are red; callers
// must pass the form that is read back. The last argument names the case in a failure message.
void expectHsb(const WarmthColour &colour, float hue, float saturation, float brightness, const char *what)
{
    EXPECT_NEAR(colour.hueComponent(), hue, Tolerance) << what;
    EXPECT_NEAR(colour.saturationComponent(), saturation, Tolerance) << what;
    EXPECT_NEAR(colour.brightnessComponent(), brightness, Tolerance) << what;
}

// A failed read is recorded as a test failure, and an empty dictionary is returned so that the
// caller's own checks can still run. A fatal assertion is not possible here, because it needs a
// function that returns void.
PlistDict archivedRecord(const QByteArray &archive)
{
    const KeyedArchiveResult result = KeyedArchive::unarchivedDictionary(archive);
    EXPECT_TRUE(result.ok()) << result.error.toStdString();
    return result.root.value_or(PlistDict());
}

} // namespace

TEST(WarmthColour, ConvertsBetweenHsbAndRgb)
{
    // In the pale orange row the largest channel is the brightness, 0.8, and the smallest is 0.8 *
    // (1 - 0.5) = 0.4. Hue 1/12 lies halfway from red to yellow, which puts green midway between
    // them at 0.6.
    const struct
    {
        const char *what;
        float hue, saturation, brightness, red, green, blue;
    } cases[] = {
        {"red", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f},
        {"hue 1 is red again", 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f},
        {"yellow", 1.0f / 6.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f},
        {"green", 2.0f / 6.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f},
        {"cyan", 0.5f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f},
        {"blue", 4.0f / 6.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f},
        {"magenta", 5.0f / 6.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f},
        {"dim pale orange", 1.0f / 12.0f, 0.5f, 0.8f, 0.8f, 0.6f, 0.4f},
        {"grey", 0.0f, 0.0f, 0.25f, 0.25f, 0.25f, 0.25f},
    };
    for (const auto &c : cases) {
        const WarmthColour fromHsb = WarmthColour::fromHsb(c.hue, c.saturation, c.brightness);
        EXPECT_NEAR(fromHsb.redComponent(), c.red, Tolerance) << c.what;
        EXPECT_NEAR(fromHsb.greenComponent(), c.green, Tolerance) << c.what;
        EXPECT_NEAR(fromHsb.blueComponent(), c.blue, Tolerance) << c.what;
        const WarmthColour fromRgb = WarmthColour::fromRgb(c.red, c.green, c.blue);
        // Red, green and blue cannot tell hue 1 from hue 0, so a colour built from them reads back
        // as 0.
        expectHsb(fromRgb, c.hue == 1.0f ? 0.0f : c.hue, c.saturation, c.brightness, c.what);
    }
}

TEST(WarmthColour, KeepsHsbExactlyBetweenRgbSpaces)
{
    // Recomputing these components from red, green and blue could change their last bits. The
    // exact comparisons below therefore require the original hue, saturation and brightness to
    // travel with the colour.
    const WarmthColour colour = WarmthColour::fromHsb(0.123456789f, 0.987654321f, 0.333333333f);
    for (Space space : {Space::CalibratedRGB, Space::DeviceRGB}) {
        const WarmthColour converted = colour.convertedTo(space);
        EXPECT_EQ(converted.space(), space);
        EXPECT_EQ(converted.hueComponent(), 0.123456789f);
        EXPECT_EQ(converted.saturationComponent(), 0.987654321f);
        EXPECT_EQ(converted.brightnessComponent(), 0.333333333f);
    }
}

TEST(WarmthColour, GreysReadAsTheirGreyLevel)
{
    for (Space space : {Space::DeviceWhite, Space::CalibratedWhite}) {
        // A grey has no hue of its own, so hue and saturation read as 0 and brightness as the
        // white level, before and after conversion to RGB. Alpha is separate and stays at 0.5.
        const WarmthColour grey = WarmthColour::fromWhite(0.4f, 0.5f, space);
        expectHsb(grey, 0.0f, 0.0f, 0.4f, "white colour");
        EXPECT_EQ(grey.alphaComponent(), 0.5f);
        const WarmthColour rgb = grey.convertedTo(Space::CalibratedRGB);
        EXPECT_EQ(rgb.redComponent(), 0.4f);
        EXPECT_EQ(rgb.blueComponent(), 0.4f);
        expectHsb(rgb, 0.0f, 0.0f, 0.4f, "converted white colour");
    }
}

TEST(WarmthColour, CmykRoundTripsThroughRgb)
{
    const WarmthColour orange = WarmthColour::fromRgb(0.9f, 0.45f, 0.1f, 0.75f);
    const WarmthColour cmyk = orange.convertedTo(Space::DeviceCMYK);
    EXPECT_TRUE(cmyk.isCmyk());
    // Black is what the largest channel lacks, 1 - 0.9 = 0.1. Red is that largest channel, so no
    // cyan is left.
    EXPECT_NEAR(cmyk.blackComponent(), 0.1f, Tolerance);
    EXPECT_NEAR(cmyk.cyanComponent(), 0.0f, Tolerance);
    EXPECT_EQ(cmyk.alphaComponent(), 0.75f);
    const WarmthColour back = cmyk.convertedTo(Space::CalibratedRGB);
    EXPECT_NEAR(back.redComponent(), 0.9f, Tolerance);
    EXPECT_NEAR(back.greenComponent(), 0.45f, Tolerance);
    EXPECT_NEAR(back.blueComponent(), 0.1f, Tolerance);
    // A CMYK colour's hue is read through its RGB form.
    expectHsb(cmyk, orange.hueComponent(), orange.saturationComponent(), orange.brightnessComponent(), "cmyk");
}

TEST(WarmthColour, PinsComponentsToTheUnitRange)
{
    // One component lies above the range, one below and one is not a number. They become 1, 0 and
    // 0, and alpha is limited in the same way.
    const WarmthColour colour = WarmthColour::fromRgb(1.5f, -0.5f, std::numeric_limits<float>::quiet_NaN(), 2.0f);
    EXPECT_EQ(colour.redComponent(), 1.0f);
    EXPECT_EQ(colour.greenComponent(), 0.0f);
    EXPECT_EQ(colour.blueComponent(), 0.0f);
    EXPECT_EQ(colour.alphaComponent(), 1.0f);
}

TEST(WarmthColour, ConversionsLoseTheTemperature)
{
    WarmthColour colour = WarmthColour::fromHsb(0.5f, 0.5f, 0.5f);
    colour.setKelvin(4000);
    for (Space space : {Space::DeviceRGB, Space::CalibratedRGB, Space::DeviceWhite, Space::DeviceCMYK})
        EXPECT_FALSE(colour.convertedTo(space).kelvin().has_value());
    // Conversion returns a new colour, so the one it was called on keeps its temperature.
    EXPECT_EQ(colour.kelvin(), 4000);
    colour.setKelvin(6000);
    EXPECT_EQ(colour.kelvin(), 6000);
}

TEST(WarmthColour, UsableTemperaturesLieWithin2500To9000)
{
    // Both limits count as usable: 2500 and 9000 pass, 2499 and 9001 do not. A colour without a
    // temperature is not usable either.
    const struct
    {
        std::optional<qint64> kelvin;
        bool usable;
    } cases[] = {{std::nullopt, false}, {2499, false}, {2500, true}, {3500, true}, {9000, true}, {9001, false}, {0, false}};
    for (const auto &c : cases) {
        WarmthColour colour;
        colour.setKelvin(c.kelvin);
        // The -1 appears only in the failure message, standing for no temperature.
        EXPECT_EQ(colour.hasUsableKelvin(), c.usable) << c.kelvin.value_or(-1);
    }
}

TEST(ArchivedColour, RoundTripsAt32BitPrecision)
{
    // The fractions have no exact binary form, so a loss of precision on the way through the
    // archive would show in the equality checks below.
    const struct
    {
        float hue, saturation, brightness;
        std::optional<qint64> kelvin;
    } cases[] = {
        {0.123456789f, 0.987654321f, 0.1f, 2700},
        {1.0f / 3.0f, 1.0f, 0.999999f, 12000}, // kept although outside 2500..9000
        {0.0f, 0.0f, 0.0f, 100},
        {0.7f, 0.3f, 0.5f, std::nullopt},
    };
    for (const auto &c : cases) {
        WarmthColour colour = WarmthColour::fromHsb(c.hue, c.saturation, c.brightness, 0.5f, Space::CalibratedRGB);
        colour.setKelvin(c.kelvin);
        const QByteArray archive = colour.archivedColour();
        // Archiving changes the colour: one without a temperature is given 3500, which also goes
        // into the archive. A colour that already has one keeps it, even outside the usable range.
        EXPECT_EQ(colour.kelvin(), c.kelvin.value_or(3500)); // 3500 stays attached

        const std::optional<WarmthColour> back = WarmthColour::colourUsingArchivedColour(archive);
        ASSERT_TRUE(back.has_value());
        // The record holds neither space nor alpha. A calibrated colour with alpha 0.5 therefore
        // comes back as device RGB, fully opaque.
        EXPECT_EQ(back->space(), Space::DeviceRGB);
        EXPECT_EQ(back->hueComponent(), c.hue);
        EXPECT_EQ(back->saturationComponent(), c.saturation);
        EXPECT_EQ(back->brightnessComponent(), c.brightness);
        EXPECT_EQ(back->alphaComponent(), 1.0f);
        EXPECT_EQ(back->kelvin(), c.kelvin.value_or(3500));

        // Works on a copy because archiving may attach a temperature. Writing the colour again
        // must give the same bytes, so the encoding may not depend on anything but the four stored
        // values.
        WarmthColour again = *back;
        EXPECT_EQ(again.archivedColour(), archive);
    }
}

TEST(ArchivedColour, StoresTheRecordWithFloatsAndKelvin)
{
    WarmthColour grey = WarmthColour::fromWhite(0.6f);
    const PlistDict record = archivedRecord(grey.archivedColour());
    // Compares the whole key list, so an additional key would fail as well as a missing one.
    EXPECT_EQ(record.keys(), (QStringList{u"brightness"_s, u"hue"_s, u"kelvin"_s, u"saturation"_s}));
    EXPECT_EQ(record.real(u"hue"_s), 0.0);
    EXPECT_EQ(record.real(u"saturation"_s), 0.0);
    // The expected value is the float widened to double. 0.6f is about 0.60000002, so comparing
    // with the double 0.6 would fail.
    EXPECT_EQ(record.real(u"brightness"_s), static_cast<double>(0.6f));
    EXPECT_EQ(record.value(u"kelvin"_s).type(), PlistValue::Type::Integer);
    EXPECT_EQ(record.integer(u"kelvin"_s), 3500);
}

TEST(ArchivedColour, ReadsThePlatformsArchives)
{
    using namespace ArchiveFixtures;
    // The components are given as doubles and must come back as the nearest floats, 0.1 as 0.1f
    // for example.
    const std::optional<WarmthColour> colour =
        WarmthColour::colourUsingArchivedColour(platformColourArchive(0.1, 0.7, 1.0 / 3.0, 5000));
    ASSERT_TRUE(colour.has_value());
    EXPECT_EQ(colour->hueComponent(), 0.1f);
    EXPECT_EQ(colour->saturationComponent(), 0.7f);
    EXPECT_EQ(colour->brightnessComponent(), 1.0f / 3.0f);
    EXPECT_EQ(colour->kelvin(), 5000);
}

TEST(ArchivedColour, MissingKelvinReadsAs3500)
{
    // The temperature is the one key shown here to be optional; without brightness, the same kind
    // of record is rejected in a later test. The three fractions are exact in binary, so equality
    // is a fair check.
    const QByteArray archive = KeyedArchive::archivedDictionary(
        {{u"hue"_s, 0.25f}, {u"saturation"_s, 0.5f}, {u"brightness"_s, 0.75f}});
    const std::optional<WarmthColour> colour = WarmthColour::colourUsingArchivedColour(archive);
    ASSERT_TRUE(colour.has_value());
    EXPECT_EQ(colour->brightnessComponent(), 0.75f);
    EXPECT_EQ(colour->kelvin(), 3500);
}

TEST(ArchivedColour, NoDataGivesNothing)
{
    // Capturing has to start before the call that logs. Empty data gives no colour at all, unlike
    // unreadable data, which gives red.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WarmthColour::colourUsingArchivedColour(QByteArray()).has_value());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("unable to make colour with nil archive"),
              std::string::npos);
}

TEST(ArchivedColour, AnythingElseGivesRedWithoutTemperature)
{
    using namespace ArchiveFixtures;
    const QByteArray noBrightness =
        KeyedArchive::archivedDictionary({{u"hue"_s, 0.25f}, {u"saturation"_s, 0.5f}, {u"kelvin"_s, 4000}});
    // The UID row has four objects, numbered 0 to 3, so its key uid(2) resolves to "hue" while its
    // value uid(9) points past the end. The self-holding array would trap a reader that follows
    // references without limit, and the last row is 32 MiB of one repeated byte.
    const struct
    {
        const char *what;
        QByteArray data;
    } cases[] = {
        {"no brightness", noBrightness},
        {"not a property list", QByteArray("\x01\x02\x03\x04", 4)},
        {"a UID out of range",
         keyedArchive(array({text("$null"),
                             dict({{"NS.keys", array({uid(2)})}, {"NS.objects", array({uid(9)})}, {"$class", uid(3)}}),
                             text("hue"), dictionaryClass()}))},
        {"an array that holds itself", selfContainingPropertyList()},
        {"a huge blob", QByteArray(32 * 1024 * 1024, '\x7f')},
    };
    for (const auto &c : cases) {
        QElapsedTimer clock;
        clock.start();
        testing::internal::CaptureStderr();
        const std::optional<WarmthColour> colour = WarmthColour::colourUsingArchivedColour(c.data);
        // The capture is ended before the assertions. A fatal one leaves the test at once, and
        // GoogleTest does not allow a second capture to begin while one is still open.
        const std::string log = testing::internal::GetCapturedStderr();
        // The limit covers decoding and logging together, so neither the cycle nor the large blob
        // may make a read drag on.
        EXPECT_LT(clock.elapsed(), 1000) << c.what;
        ASSERT_TRUE(colour.has_value()) << c.what;
        // The space tells the fallback apart from a decoded colour: a record that reads well gives
        // device RGB, the substitute red is calibrated RGB.
        EXPECT_EQ(colour->space(), Space::CalibratedRGB) << c.what;
        EXPECT_EQ(colour->redComponent(), 1.0f) << c.what;
        EXPECT_EQ(colour->greenComponent(), 0.0f) << c.what;
        EXPECT_EQ(colour->alphaComponent(), 1.0f) << c.what;
        EXPECT_FALSE(colour->kelvin().has_value()) << c.what;
        // The message must state the full size of the data, however large it is.
        EXPECT_NE(log.find("unable to make colour using archived colour: {length = " +
                           std::to_string(c.data.size())),
                  std::string::npos)
            << c.what << ": " << log;
    }
    // Short data is quoted whole.
    testing::internal::CaptureStderr();
    // Only the message matters here, so the returned colour is dropped. Bytes are quoted in groups
    // of four, which leaves the fifth on its own after a space.
    WarmthColour::colourUsingArchivedColour(QByteArray("\x01\x02\x03\x04\x05", 5));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("bytes = 0x01020304 05}"), std::string::npos);
}

TEST(ArchivedColour, ReadsOldFormColoursOfEveryKind)
{
    using namespace TypedStreamFixtures;
    // The kind selects the space and the number of floats: four for RGB with alpha, two for a
    // white level with alpha, five for CMYK with alpha. In the last row half black leaves red at
    // (1 - 0) * (1 - 0.5) = 0.5, while full magenta and yellow take green and blue to 0.
    const struct
    {
        char kind;
        QByteArray components;
        Space space;
        float red, green, blue, alpha;
    } cases[] = {
        {1, floats({0.25f, 0.5f, 0.75f, 0.5f}), Space::CalibratedRGB, 0.25f, 0.5f, 0.75f, 0.5f},
        {2, floats({1.0f, 0.0f, 0.0f, 1.0f}), Space::DeviceRGB, 1.0f, 0.0f, 0.0f, 1.0f},
        {3, floats({0.6f, 1.0f}), Space::CalibratedWhite, 0.6f, 0.6f, 0.6f, 1.0f},
        {4, floats({0.2f, 0.25f}), Space::DeviceWhite, 0.2f, 0.2f, 0.2f, 0.25f},
        {5, floats({0.0f, 1.0f, 1.0f, 0.5f, 1.0f}), Space::DeviceCMYK, 0.5f, 0.0f, 0.0f, 1.0f},
    };
    for (const auto &c : cases) {
        const std::optional<WarmthColour> colour = WarmthColour::colourUsingOldArchive(colourObject(c.kind, c.components));
        // The kind is printed as an int because the characters 1 to 5 are unprintable control
        // codes.
        ASSERT_TRUE(colour.has_value()) << int(c.kind);
        EXPECT_EQ(colour->space(), c.space) << int(c.kind);
        EXPECT_NEAR(colour->redComponent(), c.red, Tolerance) << int(c.kind);
        EXPECT_NEAR(colour->greenComponent(), c.green, Tolerance) << int(c.kind);
        EXPECT_NEAR(colour->blueComponent(), c.blue, Tolerance) << int(c.kind);
        EXPECT_EQ(colour->alphaComponent(), c.alpha) << int(c.kind);
        EXPECT_FALSE(colour->kelvin().has_value()) << int(c.kind);
    }

    testing::internal::CaptureStderr();
    // Unreadable data gives no colour here, whereas the reader of the newer form answers with red.
    EXPECT_FALSE(WarmthColour::colourUsingOldArchive(QByteArray("garbage")).has_value());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("unable to read old-form colour"), std::string::npos);
}
