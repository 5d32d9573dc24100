/*
 * Checks that a dictionary with text keys can be written as an NSKeyedArchiver property list and
 * read back, and that input of another shape is refused with a message. The first test writes and
 * reads through KeyedArchive; the rest mostly build their archives object by object from fixtures,
 * so the reader also meets layouts that its own writer did not make. In those layouts a UID is an
 * index into the object list: entry 0 is "$null", entry 1 is normally the root dictionary, and the
 * root's UIDs lead to its keys, values and class. A result's root may be used only after ok() has
 * been checked.
 */
#include "foundation/KeyedArchive.h"

#include "tests/foundation/ArchiveFixtures.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QtEndian>

#include <cstring>

using namespace Qt::StringLiterals;
using namespace ArchiveFixtures;

namespace {

// Gives the four bytes as a property list stores them, most significant first: 1.0f becomes 3F 80
// 00 00. The bits are copied with memcpy because reading a float through an integer pointer is
// undefined in C++.
QByteArray bigEndianFloat(float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    // The array needs its full length beforehand, since qToBigEndian writes to raw memory and
    // cannot grow it.
    QByteArray bytes(4, '\0');
    qToBigEndian(bits, bytes.data());
    return bytes;
}

} // namespace

TEST(KeyedArchive, WritesAKeyedArchiveThatReadsBackExactly)
{
    // The literal has more digits than a float holds, so it is rounded here once. Later checks
    // compare with this rounded value and can therefore ask for exact equality.
    const float hue = 0.123456789f;
    const QByteArray archive = KeyedArchive::archivedDictionary(
        {{u"hue"_s, hue},
         {u"kelvin"_s, 3500},
         {u"name"_s, u"Fire"_s},
         {u"loops"_s, true},
         {u"note"_s, u"Lueur d\u2019\u00e9t\u00e9 \U0001F525"_s}});

    EXPECT_TRUE(archive.startsWith("bplist00"));
    EXPECT_TRUE(archive.contains("NSKeyedArchiver"));
    EXPECT_TRUE(archive.contains("NSDictionary"));
    // A float is written as a 4-byte real, as the platform writes float numbers.
    EXPECT_TRUE(archive.contains('\x22' + bigEndianFloat(hue)));

    const KeyedArchiveResult result = KeyedArchive::unarchivedDictionary(archive);
    // Must stop the test on failure, as the lines below dereference root.
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    // real() is narrowed back to float; going from float to double and back loses nothing, so no
    // tolerance is needed.
    EXPECT_EQ(static_cast<float>(result.root->real(u"hue"_s)), hue);
    EXPECT_EQ(result.root->integer(u"kelvin"_s), 3500);
    EXPECT_EQ(result.root->string(u"name"_s), u"Fire"_s);
    EXPECT_TRUE(result.root->boolean(u"loops"_s));
    EXPECT_EQ(result.root->string(u"note"_s), u"Lueur d\u2019\u00e9t\u00e9 \U0001F525"_s); // UTF-16 text
    EXPECT_EQ(result.root->size(), 5);
}

TEST(KeyedArchive, ReadsThePlatformsLayoutWithWideNumbers)
{
    // 8-byte reals and an 8-byte integer, keys in another order, a mutable dictionary.
    const KeyedArchiveResult result =
        KeyedArchive::unarchivedDictionary(platformColourArchive(0.1, 0.7, 1.0 / 3.0, 9000000000ULL));
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    // The archive holds the double 0.1, which differs from 0.1f. Narrowing it picks the nearest
    // float, the same one the literal stands for.
    EXPECT_EQ(static_cast<float>(result.root->real(u"hue"_s)), 0.1f);
    EXPECT_EQ(static_cast<float>(result.root->real(u"saturation"_s)), 0.7f);
    EXPECT_EQ(static_cast<float>(result.root->real(u"brightness"_s)), 1.0f / 3.0f);
    // Nine thousand million does not fit in 32 bits, so a reader that passed through a 32-bit
    // integer would return another number.
    EXPECT_EQ(result.root->integer(u"kelvin"_s), 9000000000LL);
}

TEST(KeyedArchive, ReadsSharedValueObjects)
{
    // The platform stores equal numbers once; both keys refer to the same object.
    const QByteArray archive = keyedArchive(array({text("$null"),
                                                   dict({{"NS.keys", array({uid(2), uid(3)})},
                                                         {"NS.objects", array({uid(4), uid(4)})},
                                                         {"$class", uid(5)}}),
                                                   text("saturation"), text("brightness"), real(1.0),
                                                   dictionaryClass("NSDictionary")}));
    // Keys 2 and 3 lead to the two names and both values lead to entry 4, the single real. Meeting
    // an entry twice is therefore legal and must not be mistaken for a cycle.
    const KeyedArchiveResult result = KeyedArchive::unarchivedDictionary(archive);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.root->real(u"saturation"_s), 1.0);
    EXPECT_EQ(result.root->real(u"brightness"_s), 1.0);
}

TEST(KeyedArchive, RefusesWhatIsNotAnArchivedDictionary)
{
    // The class UID has to match the place where the class is put in the list: with "$null" at 0,
    // the root at 1, a key at 2 and a value at 3, the class is 4.
    auto rootDict = [](plist_t keys, plist_t values, uint64_t classUid) {
        return dict({{"NS.keys", keys}, {"NS.objects", values}, {"$class", uid(classUid)}});
    };
    // The bad UIDs can be checked by counting entries: 40 is looked up in a list of five, 1000 in
    // a list of four, and value UID 1 is the root's own place.
    const struct
    {
        const char *what;
        QByteArray data;
    } cases[] = {
        {"not a property list", QByteArray("hue=0.5;saturation=1")},
        {"an XML property list", QByteArray("<?xml version=\"1.0\"?><plist><dict/></plist>")},
        {"a property list that is no archive", binary(dict({{"hue", real(0.5)}}))},
        {"another archiver", keyedArchive(array({text("$null"), rootDict(array({}), array({}), 2), dictionaryClass()}),
                                          1, "NSArchiver")},
        {"another version",
         keyedArchive(array({text("$null"), rootDict(array({}), array({}), 2), dictionaryClass()}), 1,
                      "NSKeyedArchiver", 99)},
        {"root UID out of range", keyedArchive(array({text("$null")}), 7)},
        {"root UID pointing at $null", keyedArchive(array({text("$null")}), 0)},
        {"key UID out of range",
         keyedArchive(array({text("$null"), rootDict(array({uid(40)}), array({uid(3)}), 4), text("hue"), real(0.5),
                             dictionaryClass()}))},
        {"class UID out of range",
         keyedArchive(array({text("$null"), rootDict(array({uid(2)}), array({uid(3)}), 1000), text("hue"),
                             real(0.5)}))},
        {"root of another class",
         keyedArchive(array({text("$null"), rootDict(array({uid(2)}), array({uid(3)}), 4), text("hue"), real(0.5),
                             dictionaryClass("NSColor")}))},
        {"keys and objects of different lengths",
         keyedArchive(array({text("$null"), rootDict(array({uid(2), uid(2)}), array({uid(3)}), 4), text("hue"),
                             real(0.5), dictionaryClass()}))},
        {"a value that is the dictionary itself",
         keyedArchive(array({text("$null"), rootDict(array({uid(2)}), array({uid(1)}), 3), text("hue"),
                             dictionaryClass()}))},
        {"a key that is no text",
         keyedArchive(array({text("$null"), rootDict(array({uid(3)}), array({uid(3)}), 4), text("hue"), real(0.5),
                             dictionaryClass()}))},
        {"an inline value instead of a UID",
         keyedArchive(array({text("$null"), rootDict(array({uid(2)}), array({real(0.5)}), 3), text("hue"),
                             dictionaryClass()}))},
        {"an array that holds itself", selfContainingPropertyList()},
        {"a huge blob", QByteArray("bplist00") + QByteArray(20 * 1024 * 1024, '\x5f')},
    };
    for (const auto &c : cases) {
        QElapsedTimer clock;
        clock.start();
        const KeyedArchiveResult result = KeyedArchive::unarchivedDictionary(c.data);
        // Non-fatal checks let the remaining rows run after one fails, and the row's name tells
        // which it was.
        EXPECT_FALSE(result.ok()) << c.what;
        EXPECT_FALSE(result.error.isEmpty()) << c.what;
        // The time bound matters most for the array that holds itself and the 20 MB blob, where a
        // refusal that comes only after long work would also count as a failure.
        EXPECT_LT(clock.elapsed(), 1000) << c.what;
    }
}
