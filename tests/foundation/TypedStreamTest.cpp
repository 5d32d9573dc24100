/*
 * Checks the reader of colour archives against bytes built by the fixtures. The first test feeds
 * it readable objects of several kinds and compares kind and components, the second feeds it data
 * it must refuse with a reason, and the third cuts a readable archive at each length. The tests
 * share no state.
 */
#include "foundation/TypedStream.h"

#include "tests/foundation/TypedStreamFixtures.h"

#include <gtest/gtest.h>

using namespace TypedStreamFixtures;

TEST(TypedStream, ReadsColourObjectsOfEveryKind)
{
    using Kind = TypedStreamColour::Kind;
    const struct
    {
        const char *what;
        QByteArray data;
        Kind kind;
        QList<float> components;
    } cases[] = {
        {"calibrated RGB", colourObject(1, floats({0.25f, 0.5f, 0.75f, 1.0f})), Kind::CalibratedRGB,
         {0.25f, 0.5f, 0.75f, 1.0f}},
        {"device RGB, big-endian", colourObject(2, floats({0.1f, 0.2f, 0.3f, 0.4f}, Order::Big), Order::Big),
         Kind::DeviceRGB, {0.1f, 0.2f, 0.3f, 0.4f}},
        {"calibrated white", colourObject(3, floats({0.6f, 1.0f})), Kind::CalibratedWhite, {0.6f, 1.0f}},
        {"device CMYK", colourObject(5, floats({0.1f, 0.2f, 0.3f, 0.4f, 0.5f})), Kind::DeviceCMYK,
         {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}},
        // Whole numbers may be stored as small integers; here 1 and 0 in single bytes.
        {"device white with whole numbers", colourObject(4, newString("ff") + '\x01' + '\x00'), Kind::DeviceWhite,
         {1.0f, 0.0f}},
        // One "f" group each, the second naming its type by reference to the first.
        {"components in groups of one",
         colourObject(4, newString("f") + floatValue(0.5f, Order::Little) + '\x96' + floatValue(0.25f, Order::Little)),
         Kind::DeviceWhite, {0.5f, 0.25f}},
    };
    for (const auto &c : cases) {
        const TypedStreamColourResult result = TypedStream::readColour(c.data);
        // Has to be an assertion that ends the test, because result.colour is dereferenced just
        // below.
        ASSERT_TRUE(result.ok()) << c.what << ": " << result.error.toStdString();
        EXPECT_EQ(result.colour->kind, c.kind) << c.what;
        // Exact comparison of floats works here because the fixtures store the very bits of the
        // same literals.
        EXPECT_EQ(result.colour->components, c.components) << c.what;
    }
}

TEST(TypedStream, RefusesAnythingButAColourObject)
{
    const QByteArray rgb = floats({0.25f, 0.5f, 0.75f, 1.0f});
    const struct
    {
        const char *what;
        // The two class name cases carry the same kind and components as a readable device RGB
        // object, so only the name can cause the refusal. The oversized case is a complete object
        // followed by MaximumColourArchiveSize zero bytes, which puts it over the limit by its own
        // length.
        QByteArray data;
    } cases[] = {
        {"empty data", QByteArray()},
        {"a keyed archive", QByteArray("bplist00\xd4\x01\x02", 11)},
        {"another class", colourObject(2, rgb, Order::Little, "NSString")},
        {"a subclass name", colourObject(2, rgb, Order::Little, "NSCalibratedRGBColor")},
        {"a named colour", colourObject(6, newString("@@@"))},
        {"a pattern colour", colourObject(7, rgb)},
        {"too few components", colourObject(2, floats({0.25f, 0.5f}))},
        {"too many components", colourObject(4, floats({0.25f, 0.5f, 0.75f}))},
        {"components of another type", colourObject(2, newString("@") + QByteArray("\x85", 1))},
        {"a string reference out of range", colourObject(4, QByteArray("\xa0\x01\x01", 3))},
        {"a nil root object", header(Order::Little) + newString("@") + QByteArray("\x85", 1)},
        {"a wrong signature", QByteArray("\x04\x0bstreamtypes\x81\xe8\x03", 16)},
        {"oversized", colourObject(2, rgb) + QByteArray(TypedStream::MaximumColourArchiveSize, '\0')},
    };
    for (const auto &c : cases) {
        const TypedStreamColourResult result = TypedStream::readColour(c.data);
        EXPECT_FALSE(result.ok()) << c.what;
        EXPECT_FALSE(result.error.isEmpty()) << c.what;
    }
}

TEST(TypedStream, RefusesEveryTruncation)
{
    const QByteArray whole = colourObject(5, floats({0.1f, 0.2f, 0.3f, 0.4f, 0.5f}));
    // Without this check the loop below would also pass if the whole archive were refused for some
    // other reason.
    ASSERT_TRUE(TypedStream::readColour(whole).ok());
    // Runs from no bytes at all to one byte short, where just the closing end-of-object tag is
    // lost.
    for (qsizetype length = 0; length < whole.size(); ++length)
        EXPECT_FALSE(TypedStream::readColour(whole.left(length)).ok()) << "cut at " << length;
}
