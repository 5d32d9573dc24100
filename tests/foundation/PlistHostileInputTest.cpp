// Input that is broken or built to hurt: every case must end in a clear error, never
// a crash, a hang or an unbounded allocation.
#include "foundation/PlistFile.h"

#include "tests/foundation/BinaryPlistBuilder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Repeats the opening text and then the closing text, so the elements nest. If open closes itself
// and close is empty, the same code gives siblings instead.
QByteArray nestedXml(int depth, const QByteArray &open = "<array>", const QByteArray &close = "</array>")
{
    return "<?xml version=\"1.0\"?><plist version=\"1.0\">" + open.repeated(depth) + close.repeated(depth) + "</plist>";
}

// Objects 0 .. count-1, each an array holding the next; the last is empty.
QByteArray nestedBinary(int count)
{
    BinaryPlistBuilder list;
    // Two bytes could not number 200,000 objects. The width is set before the first array is
    // built, because the references are part of the array's bytes.
    list.refSize = 4;
    // The loop leaves the last object to the line after it, so a count of 1 gives just the empty
    // array and nestedBinary(64) is exactly 64 levels.
    for (int i = 0; i + 1 < count; ++i)
        list.objects.append(list.array({static_cast<quint64>(i + 1)}));
    list.objects.append(list.array({}));
    return list.build();
}

// Asks for more than a failure: no partly built value may be returned, the reason has to be the
// expected one, and the message must fit on a single line.
void expectRefused(const QByteArray &bytes, const QString &reason, const PlistReadLimits &limits = {})
{
    const PlistReadResult read = PlistFile::parse(bytes, limits);
    EXPECT_FALSE(read.ok());
    EXPECT_TRUE(read.value.isNull());
    EXPECT_TRUE(read.error.contains(reason)) << "error: " << read.error.toStdString();
    EXPECT_FALSE(read.error.contains(u'\n'));
}

} // namespace

TEST(PlistHostileInput, RefusesBrokenXml)
{
    const QByteArray valid = PlistFile::toXml(PlistDict());
    const struct {
        const char *name;
        QByteArray bytes;
        // Matching the reason shows that the intended check refused the input, not some other
        // check that happened to fail first.
        QString reason;
    } cases[] = {
        {"empty", "", u"empty"_s},
        {"not a property list", "hello world", u"not a property list"_s},
        {"unclosed elements", "<plist><dict><key>a</key><string>b</string>", u"malformed XML"_s},
        {"cut inside a tag", "<plist><dict><key>a</key><str", u"ends inside a tag"_s},
        {"cut inside a comment", "<plist><!-- <array>", u"comment"_s},
        {"no plist element", "<?xml version=\"1.0\"?>", u"malformed XML"_s},
        {"entity expansion", "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaa\">"
                             "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
                             "<plist><string>&c;&c;&c;&c;</string></plist>",
         u"entities"_s},
        {"entity outside a doctype", "<!ENTITY a \"x\"><plist><string>&a;</string></plist>", u"entities"_s},
        {"nested beyond the limit", nestedXml(65), u"deeper than 64"_s},
        {"nested very deep", nestedXml(200000), u"deeper than 64"_s},
        {"dictionaries nested deep", nestedXml(100, "<dict><key>k</key>", "</dict>"), u"deeper than 64"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The entity row would grow to only 4 * 8 * 8 * 8 = 2048 characters, so it must be refused
        // for declaring entities, not for its size. The 200,000 levels have to be stopped before a
        // recursive parser could use up the stack.
        expectRefused(c.bytes, c.reason);
    }
    // Leaves out cuts in the last eight bytes, the length of the closing plist tag, so the
    // documents tried here all lack a complete end tag. A cut at 0 is the empty input.
    for (qsizetype cut = 0; cut < valid.size() - 8; ++cut)
        EXPECT_FALSE(PlistFile::parse(valid.left(cut)).ok()) << "cut at " << cut;

    // The limits themselves pass; self-closing containers do not nest.
    EXPECT_TRUE(PlistFile::parse(nestedXml(64)).ok());
    // A hundred arrays side by side exceed 64 in number but not in depth, so a check that only
    // counted opening tags would wrongly refuse them.
    EXPECT_TRUE(PlistFile::parse(nestedXml(100, "<array/>", "")).ok());
    // Tags inside a comment or CDATA are plain text. Counting them as open elements would make
    // this document look unclosed.
    EXPECT_TRUE(PlistFile::parse("<?xml version=\"1.0\"?><!-- <array> --><plist><string><![CDATA[<dict>]]></string>"
                                 "</plist>")
                    .ok());
}

TEST(PlistHostileInput, RefusesBrokenBinary)
{
    BinaryPlistBuilder cycle; // 0 -> 1 -> 0
    cycle.objects = {cycle.array({1}), cycle.array({0})};
    BinaryPlistBuilder self; // 0 holds 0
    self.objects = {self.array({0})};
    BinaryPlistBuilder deepCycle; // a chain that closes on itself far down
    // Forty arrays lead on to object 40, which points back to 20. The chain is shorter than the
    // depth limit of 64, so the cycle itself has to be noticed.
    for (int i = 0; i < 40; ++i)
        deepCycle.objects.append(deepCycle.array({static_cast<quint64>(i + 1)}));
    deepCycle.objects.append(deepCycle.array({20}));
    BinaryPlistBuilder outOfRange;
    // The file has one object, so 0 is the only valid reference.
    outOfRange.objects = {outOfRange.array({7})};
    BinaryPlistBuilder badOffset;
    badOffset.objects = {badOffset.array({})};
    badOffset.firstOffset = 0xFFFFFF;
    BinaryPlistBuilder badTop;
    badTop.objects = {badTop.array({})};
    badTop.top = 5;
    BinaryPlistBuilder tooManyDeclared;
    tooManyDeclared.objects = {tooManyDeclared.array({})};
    // A count of 2^40 must be held against the size of the file before any table is reserved for
    // it.
    tooManyDeclared.declaredObjects = 1ull << 40;
    BinaryPlistBuilder tableOutside;
    tableOutside.objects = {tableOutside.array({})};
    tableOutside.tableOffset = 1ull << 62;
    BinaryPlistBuilder badSizes;
    badSizes.objects = {badSizes.array({})};
    // With a width of zero the offset table would take no bytes, so a check of its size alone
    // would pass for any number of objects.
    badSizes.offsetSize = 0;
    BinaryPlistBuilder hugeLength; // data claiming 2^60 bytes
    // No data follows the marker. The length has to be compared with the bytes present before
    // memory is taken for it.
    hugeLength.objects = {BinaryPlistBuilder::marker(0x4, 1ull << 60)};
    BinaryPlistBuilder overrun; // a string longer than what follows it
    // Only three characters belong to the string, but the offset table and the trailer come after
    // them, so the end of the file is not the bound that an object must keep to.
    overrun.objects = {BinaryPlistBuilder::marker(0x5, 10) + "abc"};
    BinaryPlistBuilder numericKey;
    // Key and value both refer to the integer, which is fine as a value but not as a key.
    numericKey.objects = {numericKey.dict({1}, {1}), BinaryPlistBuilder::integer(3)};
    BinaryPlistBuilder unknownType;
    unknownType.objects = {QByteArray("\xF0", 1)};
    BinaryPlistBuilder wildDate;
    // The bytes form a valid, finite double, but so many seconds cannot be expressed as a date, so
    // the number has to be checked before it is converted.
    wildDate.objects = {QByteArray(1, '\x33') + BinaryPlistBuilder::bigEndian(std::bit_cast<quint64>(1e300), 8)};
    // Object i holds object i+1 twice: 2^60 values once expanded, from 60 objects.
    BinaryPlistBuilder laughs;
    // The chain is 61 levels deep and has no cycle, so neither of those checks stops it. Only
    // counting values as they are expanded does.
    for (int i = 0; i < 60; ++i)
        laughs.objects.append(laughs.array({static_cast<quint64>(i + 1), static_cast<quint64>(i + 1)}));
    laughs.objects.append(BinaryPlistBuilder::ascii("lol"));
    // One string of 1 MB shared from 64 places: 64 MB once expanded.
    BinaryPlistBuilder sharedText;
    // The 65 values are far below the object limit, and the file is little more than 1 MB. The
    // text adds up to 64 * 1,048,576 = 67,108,864 bytes, twice what is allowed, so shared text
    // must be counted at each use.
    sharedText.objects = {sharedText.array(QList<quint64>(64, 1)), BinaryPlistBuilder::ascii(QByteArray(1 << 20, 'x'))};

    const struct {
        const char *name;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {"only the header", "bplist00", u"too short"_s},
        {"other version", "bplist99" + QByteArray(40, '\0'), u"unsupported version"_s},
        {"cycle", cycle.build(), u"cycle"_s},
        {"contains itself", self.build(), u"cycle"_s},
        {"cycle far down", deepCycle.build(), u"cycle"_s},
        {"reference out of range", outOfRange.build(), u"beyond the 1 objects"_s},
        {"offset out of range", badOffset.build(), u"offset outside"_s},
        {"top object out of range", badTop.build(), u"top object"_s},
        {"absurd object count", tooManyDeclared.build(), u"declares"_s},
        {"offset table outside", tableOutside.build(), u"offset table"_s},
        {"bad offset size", badSizes.build(), u"offset or reference size"_s},
        {"huge length", hugeLength.build(), u"bad length"_s},
        {"object overruns", overrun.build(), u"runs past"_s},
        {"numeric key", numericKey.build(), u"key"_s},
        {"unknown type", unknownType.build(), u"unsupported type"_s},
        {"date out of range", wildDate.build(), u"date out of range"_s},
        {"nested beyond the limit", nestedBinary(65), u"deeper than 64"_s},
        {"nested very deep", nestedBinary(200000), u"deeper than 64"_s},
        {"exponential sharing", laughs.build(), u"more than 1000000 objects"_s},
        {"shared text multiplied", sharedText.build(), u"more than 33554432 bytes"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        expectRefused(c.bytes, c.reason);
    }

    EXPECT_TRUE(PlistFile::parse(nestedBinary(64)).ok());
    // Sharing within the limits is fine: ten levels of doubling is 2047 values.
    BinaryPlistBuilder sharing;
    // The levels hold 1 + 2 + ... + 512 = 1023 arrays, and the last one refers to the text 1024
    // times, which makes 2047.
    for (int i = 0; i < 10; ++i)
        sharing.objects.append(sharing.array({static_cast<quint64>(i + 1), static_cast<quint64>(i + 1)}));
    sharing.objects.append(BinaryPlistBuilder::ascii("ok"));
    EXPECT_TRUE(PlistFile::parse(sharing.build()).ok());

    // Every cut of a valid document fails cleanly.
    const QByteArray valid = PlistFile::toBinary(PlistFile::parse(nestedXml(3)).value);
    // Unlike the XML loop this one goes up to the last byte: the trailer is found from the end of
    // the file, so losing even one byte shifts all its fields.
    for (qsizetype cut = 0; cut < valid.size(); ++cut)
        EXPECT_FALSE(PlistFile::parse(valid.left(cut)).ok()) << "cut at " << cut;
}

// libplist keeps text NUL-terminated and aborts the program on a key whose length and
// terminated length differ; a NUL anywhere in text is refused before it parses.
TEST(PlistHostileInput, TextHoldingNulIsRefusedBeforeTheParserSeesIt)
{
    BinaryPlistBuilder asciiKey; // {"a\0b": 1}
    // The length is given explicitly, because a QByteArray made from the bare literal would end at
    // the NUL and the case would test nothing.
    asciiKey.objects = {asciiKey.dict({1}, {2}), BinaryPlistBuilder::ascii(QByteArray("a\0b", 3)),
                        BinaryPlistBuilder::integer(1)};
    BinaryPlistBuilder utf16Value; // ["é\0x"]
    // The units are 00E9, 0000 and 0078. Ordinary letters also contain a zero byte in this form,
    // so the search has to go by 16-bit units, not by bytes.
    utf16Value.objects = {utf16Value.array({1}), QByteArray("\x63\x00\xE9\x00\x00\x00\x78", 7)};
    BinaryPlistBuilder asciiValue; // ["x\0"]
    asciiValue.objects = {asciiValue.array({1}), BinaryPlistBuilder::ascii(QByteArray("x\0", 2))};
    const struct {
        const char *name;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        // {"é\0": 1} as Python's plistlib writes it in binary form.
        {"UTF-16 key", QByteArray::fromHex("62706c6973743030d101026200e900001001080b1000000000000001010000000000000003"
                                           "00000000000000000000000000000012"),
         u"U+0000"_s},
        {"ASCII key", asciiKey.build(), u"U+0000"_s},
        {"UTF-16 value", utf16Value.build(), u"U+0000"_s},
        {"ASCII value", asciiValue.build(), u"U+0000"_s},
        {"XML key", QByteArray("<plist><dict><key>a\0b</key><integer>1</integer></dict></plist>", 62), u"NUL"_s},
        {"XML value", QByteArray("<plist><string>x\0y</string></plist>", 35), u"NUL"_s},
        {"XML character reference", "<plist><dict><key>a&#0;</key><true/></dict></plist>", u"malformed XML"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // If such a key did reach the library, the abort would end the whole test program, not
        // just fail this row.
        expectRefused(c.bytes, c.reason);
    }
    // The same key without the NUL reads: {"é": 1}.
    const PlistReadResult plain = PlistFile::parse(
        QByteArray::fromHex("62706c6973743030d101026100e91001080b0e0000000000000101000000000000000300000000000000000000"
                            "000000000010"));
    // The counterpart to the refusals: the accented key and the shape of the dictionary are
    // accepted, so the NUL alone was the cause above.
    ASSERT_TRUE(plain.ok()) << plain.error.toStdString();
    EXPECT_EQ(plain.value.toDict().integer(u"é"_s), 1);
}

TEST(PlistHostileInput, OddButWellFormedTextDoesNotCrash)
{
    // UTF-16 text with a lone surrogate, and XML text that is not UTF-8.
    BinaryPlistBuilder surrogate;
    // Two units: D800, the first half of a surrogate pair, followed by the letter A instead of the
    // second half.
    surrogate.objects = {QByteArray("\x62\xD8\x00\x00\x41", 5)};
    const PlistReadResult fromBinary = PlistFile::parse(surrogate.build());
    // Both outcomes are accepted, as the test is about not crashing. If the text is read, it must
    // still be a string.
    if (fromBinary.ok()) {
        EXPECT_TRUE(fromBinary.value.isString());
    }
    const PlistReadResult fromXml = PlistFile::parse("<plist><string>caf\xE9 \xFF\xFE</string></plist>");
    ASSERT_TRUE(fromXml.ok()) << fromXml.error.toStdString();
    // Only the valid beginning is compared, which leaves open what the undecodable bytes turn
    // into.
    EXPECT_TRUE(fromXml.value.toString().startsWith(u"caf"_s));
}

TEST(PlistHostileInput, BoundsSizeAndObjectCount)
{
    // The numbers are, in order, the most bytes, the deepest nesting and the most objects.
    const PlistReadLimits small{4000, 64, 50};
    PlistArray many;
    for (int i = 0; i < 60; ++i)
        many.append(i);
    // Sixty short integers stay well below 4000 bytes even as XML, so the object limit is the one
    // that is reached.
    expectRefused(PlistFile::toXml(many), u"more than 50 objects"_s, small);
    BinaryPlistBuilder shared; // one integer shared from 60 places
    // Only two objects are stored, but the array refers to the second one 60 times. The limit has
    // to count 61 values, not two.
    shared.objects = {shared.array(QList<quint64>(60, 1)), BinaryPlistBuilder::integer(7)};
    expectRefused(shared.build(), u"more than 50 objects"_s, small);
    // One byte over the limit. Blanks are no property list either, so the size has to be checked
    // before the content for this reason to appear.
    expectRefused(QByteArray(4001, ' '), u"more than the 4000 allowed"_s, small);

    // A file over the bound is refused without reading it whole.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"big.plist"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Sets the length without writing any content: 41,943,040 bytes against the default limit of
    // 33,554,432.
    ASSERT_TRUE(file.resize(qint64(40) * 1024 * 1024));
    // Closed before the read, so that readFile meets a finished file with its final size.
    file.close();
    const PlistReadResult read = PlistFile::readFile(path);
    EXPECT_FALSE(read.ok());
    EXPECT_TRUE(read.error.contains(u"more than the 33554432 allowed"_s)) << read.error.toStdString();
}
