/*
 * Checks the bytes exchanged with lamps at three levels: whole datagrams with their header and
 * payload offsets, the conversion between application and wire colour values, and the fixed
 * 32-byte label field. Expected values are written out as literal bytes or numbers instead of
 * being computed by the code under test, so a shifted field or a changed byte order shows up.
 * Multi-byte numbers are little-endian throughout. The conversions are tested in both directions
 * and then together, because values read from a lamp are sent back to it.
 */
#include "engine/LabelField.h"
#include "engine/LifxFrame.h"
#include "engine/LifxMessage.h"
#include "engine/LifxUnits.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// fromHex skips characters that are not hex digits, so the spaces in the literals merely group the
// fields.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

const QByteArray mac = hex("1122334455660000");

TEST(LifxFrame, GetServiceIsTheExactBroadcastRequest)
{
    // Reading the expected bytes: 2400 is the size 36, 0034 holds the tagged flag, 524D5747 is
    // "RMWG", the target is zero, the 01 asks for a reply and 0200 is type 2.
    EXPECT_EQ(LifxFrame::getService().toHex(' '),
              hex("2400003452 4D5747 0000000000000000 000000000000 01 00 0000000000000000 0200 0000").toHex(' '));
}

TEST(LifxFrame, SetPowerOnWithTheDefaultTransition)
{
    // 2A00 is the size 42, 7500 is type 117, FFFF is full power and 90010000 is 0x190 = 400 ms,
    // made from 0.4 s.
    const QByteArray expected = hex("2A00001452 4D5747 1122334455660000 0000000000000000 0000000000000000"
                                    "75000000 FFFF90010000");
    EXPECT_EQ(LifxFrame::setPower(mac, true, LifxUnits::powerTransitionMs(0.4)).toHex(' '), expected.toHex(' '));
    // Offset 36 is the first payload field, the power level, and off is written as 0.
    EXPECT_EQ(LifxFrame::u16(LifxFrame::setPower(mac, false, 0), 36), 0);
}

struct FrameCase {
    const char *name;
    QByteArray datagram;
    quint16 type;
    int size;
    bool tagged;
    bool replyRequested;
};

TEST(LifxFrame, EveryMessageHasItsTypeSizeTagAndReplyFlag)
{
    const LifxUnits::WireColour colour{1, 2, 3, 4, 5};
    const QByteArray guid(16, '\x7');
    // Sizes are the 36-byte header plus the payload: a label adds 32 (68), a tag mask and label 8
    // + 32 (76), a group or location 16 + 32 + 8 (92), a colour 13 (49) and a colour zone 15 (51).
    const FrameCase cases[] = {
        {"GETSERVICE", LifxFrame::getService(), 2, 36, true, true},
        {"SETLABEL", LifxFrame::setLabel(mac, u"x"_s), 24, 68, false, true},
        {"GETTAGS", LifxFrame::getTags(mac), 26, 36, false, true},
        {"SETTAGS", LifxFrame::setTags(mac, 5), 27, 68, false, false},
        {"GETTAGLABELS", LifxFrame::getTagLabels(), 29, 36, true, true},
        {"SETTAGLABELS", LifxFrame::setTagLabels(mac, 5, u"x"_s), 30, 76, false, false},
        {"GETVERSION", LifxFrame::getVersion(), 32, 36, true, true},
        {"GETLOCATION", LifxFrame::getLocation(mac), 48, 36, false, true},
        {"SETLOCATION", LifxFrame::setLocation(mac, guid, u"x"_s, 9), 49, 92, false, true},
        {"GETGROUP", LifxFrame::getGroup(mac), 51, 36, false, true},
        {"SETGROUP", LifxFrame::setGroup(mac, guid, u"x"_s, 9), 52, 92, false, true},
        {"LIGHT_GET", LifxFrame::getState(mac), 101, 36, false, true},
        {"SETCOLOR", LifxFrame::setColour(mac, colour), 102, 49, false, false},
        {"SETPOWER", LifxFrame::setPower(mac, true, 0), 117, 42, false, false},
        {"SETCOLORZONES", LifxFrame::setColourZone(mac, 3, colour), 501, 51, false, false},
        {"GETCOLORZONES", LifxFrame::getColorZones(mac, 16), 502, 38, false, true},
    };
    for (const FrameCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray &d = c.datagram;
        // Must be fatal: the checks below index into the header and would read past the end of a
        // shorter datagram.
        ASSERT_EQ(d.size(), c.size);
        EXPECT_EQ(LifxFrame::u16(d, 0), c.size);
        EXPECT_EQ(static_cast<quint8>(d[2]), 0x00);
        // The two values differ in bit 0x20, the tagged flag. A tagged message is meant for every
        // lamp, so its target is expected to be zero.
        EXPECT_EQ(static_cast<quint8>(d[3]), c.tagged ? 0x34 : 0x14);
        EXPECT_EQ(d.mid(4, 4), "RMWG");
        EXPECT_EQ(d.mid(8, 8), c.tagged ? QByteArray(8, '\0') : mac);
        EXPECT_EQ(d.mid(16, 6), QByteArray(6, '\0'));
        EXPECT_EQ(d[22], c.replyRequested ? 1 : 0);
        EXPECT_EQ(d.mid(23, 9), QByteArray(9, '\0'));
        EXPECT_EQ(LifxFrame::u16(d, 32), c.type);
        EXPECT_EQ(LifxFrame::u16(d, 34), 0);
        EXPECT_EQ(LifxMessage::name(c.type).isEmpty(), false);
    }
}

TEST(LifxFrame, TargetIsZeroWithoutAnEightByteMac)
{
    // A missing or short address is not copied in part; the whole target stays zero and the later
    // fields keep their offsets.
    EXPECT_EQ(LifxFrame::getState({}).mid(8, 8), QByteArray(8, '\0'));
    EXPECT_EQ(LifxFrame::getState(hex("1122")).mid(8, 8), QByteArray(8, '\0'));
}

TEST(LifxFrame, PayloadFieldsSitAtTheirOffsets)
{
    // Each field has its own digits, so swapped fields would show. The duration also shows the
    // byte order: 0x55667788 goes out as 88776655.
    const LifxUnits::WireColour colour{0x1111, 0x2222, 0x3333, 0x4444, 0x55667788};
    const QByteArray setColour = LifxFrame::setColour(mac, colour);
    EXPECT_EQ(setColour.mid(36).toHex(), "00111122223333444488776655");

    // Zone 258 is 0x102; its low byte 02 is written as both the start and the end index.
    const QByteArray zone = LifxFrame::setColourZone(mac, 258, colour);
    EXPECT_EQ(zone.mid(36).toHex(), "0202111122223333444488776655" "01");

    const QByteArray tags = LifxFrame::setTags(mac, 0x0102030405060708ull);
    EXPECT_EQ(tags.mid(36, 8).toHex(), "0807060504030201");
    EXPECT_EQ(tags.mid(44), QByteArray(24, '\0'));

    const QByteArray tagLabels = LifxFrame::setTagLabels(mac, 4, u"Den"_s);
    EXPECT_EQ(LifxFrame::u64(tagLabels, 36), 4u);
    EXPECT_EQ(tagLabels.mid(44), QByteArray("Den") + QByteArray(29, '\0'));

    const QByteArray guid = hex("000102030405060708090a0b0c0d0e0f");
    // The last field is a signed 64-bit number, so -2 goes out as fe followed by seven ff bytes.
    const QByteArray group = LifxFrame::setGroup(mac, guid, u"Kitchen"_s, -2);
    EXPECT_EQ(group.mid(36, 16), guid);
    EXPECT_EQ(group.mid(52, 32), QByteArray("Kitchen") + QByteArray(25, '\0'));
    EXPECT_EQ(group.mid(84).toHex(), "feffffffffffffff");
}

TEST(LifxFrame, ColourZonesEndIndexFollowsTheZoneCount)
{
    // The end index is the count minus one in a single byte: 16 gives 15 and 0 wraps to 255. With
    // no count known, it is 0, which asks for the first zone alone.
    EXPECT_EQ(static_cast<quint8>(LifxFrame::getColorZones(mac, 16)[37]), 15);
    EXPECT_EQ(static_cast<quint8>(LifxFrame::getColorZones(mac, 0)[37]), 255);
    EXPECT_EQ(static_cast<quint8>(LifxFrame::getColorZones(mac, std::nullopt)[37]), 0);
    EXPECT_EQ(LifxFrame::getColorZones(mac, 16)[36], 0);
}

TEST(LifxUnits, TransitionDurations)
{
    // Colour changes never go below 100 ms: 0.05 s would be 50 ms and is raised, as are zero and
    // negative values.
    const std::pair<double, quint32> colourCases[] = {{0.05, 100}, {0.4, 400}, {0, 100}, {-3, 100}, {2.5, 2500}};
    for (const auto &[seconds, ms] : colourCases)
        EXPECT_EQ(LifxUnits::colourTransitionMs(seconds), ms) << seconds;

    // Power differs from colour here: a missing duration gives 100 ms, but an explicit zero stays
    // zero.
    EXPECT_EQ(LifxUnits::powerTransitionMs(std::nullopt), 100u);
    EXPECT_EQ(LifxUnits::powerTransitionMs(0.0), 0u);
    EXPECT_EQ(LifxUnits::powerTransitionMs(0.4), 400u);
    EXPECT_EQ(LifxUnits::powerTransitionMs(-1.0), 0u); // never wraps to a huge duration
}

TEST(LifxUnits, ApplicationToLamp)
{
    struct Case {
        double colour, whiteness, brightness, warmth;
        LifxUnits::WireColour wire;
    };
    // Fractions are cut off before the arithmetic. In the third row whiteness 127.7 becomes 127,
    // so saturation is (255 - 127) * 257 = 32896; brightness 1.9 becomes 1, giving 257; warmth
    // 3500 gives 9000 - 3500 = 5500 kelvin. Values out of range wrap to 16 bits, so warmth 9001
    // gives -1, sent as 0xffff.
    const Case cases[] = {
        {0, 255, 0, 5500, {0, 0, 0, 3500, 100}},
        {65535, 0, 255, 0, {65535, 65535, 65535, 9000, 100}}, // the top of the range is the lamp's top
        {21845.9, 127.7, 1.9, 3500.2, {21845, 128 * 257, 257, 5500, 100}},
        {70000, 255, 300, 9001, {70000 & 0xffff, 0, (300 * 257) & 0xffff, 0xffff, 100}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LifxUnits::wireColourFromApp(c.colour, c.whiteness, c.brightness, c.warmth, 0), c.wire)
            << c.colour << " " << c.whiteness << " " << c.brightness << " " << c.warmth;
}

TEST(LifxUnits, LampToApplicationReadsBackWhatTheLampSays)
{
    struct Case {
        quint16 hue, saturation, brightness, kelvin;
        LifxUnits::AppColour app;
    };
    // The way back divides by 257 and rounds to the nearest step. For 65025 that is 253, so the
    // brightness is 253 and the whiteness 255 - 253 = 2. Warmth is 9000 minus the kelvin, so 9500
    // gives -500, which wraps to 65036.
    const Case cases[] = {
        {100, 65535, 65535, 3500, {100, 0, 255, 5500}}, // full colour, full brightness
        {0, 0, 257, 9000, {0, 255, 1, 0}},               // brightness 1 as sent
        {0, 65025, 65025, 2500, {0, 2, 253, 6500}},      // 99.2 %, as another client may set it
        {0, 128, 129, 9000, {0, 255, 1, 0}},             // nearest step: 128 rounds down, 129 up
        {0, 0, 0, 9500, {0, 255, 0, 65036}},             // a kelvin above 9000 wraps
    };
    for (const Case &c : cases)
        EXPECT_EQ(LifxUnits::appColourFromWire(c.hue, c.saturation, c.brightness, c.kelvin), c.app) << c.kelvin;
    EXPECT_TRUE(LifxUnits::powerIsOn(65535));
    EXPECT_TRUE(LifxUnits::powerIsOn(1));
    // The high byte is set but the low byte is zero, and this reads as off, although 1 reads as
    // on.
    EXPECT_FALSE(LifxUnits::powerIsOn(0xff00));
}

// Every brightness and whiteness survives being sent and read back, and re-sending what
// was read sends the same bytes again: repeated use never drifts.
TEST(LifxUnits, EveryValueSurvivesTheRoundTripWithoutDrift)
{
    for (int value = 0; value <= 255; ++value) {
        const LifxUnits::WireColour sent = LifxUnits::wireColourFromApp(1000, value, value, 3500, 0);
        LifxUnits::WireColour wire = sent;
        // Value 200 is sent as saturation 55 * 257 = 14135 and brightness 200 * 257 = 51400, and
        // both divide back exactly. Several passes would expose an error that grows with each
        // resend.
        for (int pass = 0; pass < 4; ++pass) {
            const LifxUnits::AppColour back =
                LifxUnits::appColourFromWire(wire.hue, wire.saturation, wire.brightness, wire.kelvin);
            ASSERT_EQ(back.brightness, value);
            ASSERT_EQ(back.saturation, value);
            wire = LifxUnits::wireColourFromApp(back.colour, back.saturation, back.brightness, back.warmth, 0);
            ASSERT_EQ(wire, sent) << value << " pass " << pass;
        }
    }
}

TEST(LabelField, WritingCutsAtThirtyTwoBytesOnAWholeCharacter)
{
    // A label that fills the field leaves no room for a closing zero, so readers must also stop at
    // 32 bytes.
    const QString forty(40, u'a');
    EXPECT_EQ(LabelField::field(forty), QByteArray(32, 'a'));
    EXPECT_EQ(LabelField::field(u"Porch"_s), QByteArray("Porch") + QByteArray(27, '\0'));
    // 31 ASCII bytes and a two-byte character: the character does not fit and is left out.
    EXPECT_EQ(LabelField::field(QString(31, u'b') + u"é"_s), QByteArray(31, 'b') + QByteArray(1, '\0'));
    // A four-byte character straddling the cut.
    const QByteArray cut = LabelField::field(QString(30, u'c') + u"😀"_s);
    // The emoji needs four bytes and only two are left, so it is dropped whole and zeros take its
    // place.
    EXPECT_EQ(cut, QByteArray(30, 'c') + QByteArray(2, '\0'));
    // Exactly 32 bytes with a multi-byte character at the end.
    EXPECT_EQ(LabelField::field(QString(30, u'd') + u"é"_s), QByteArray(30, 'd') + "\xc3\xa9");
}

TEST(LabelField, ReadingStopsAtTheFirstZeroAndRefusesBrokenText)
{
    // The explicit length 9 keeps the bytes after the embedded zero, which must not reach the
    // result.
    EXPECT_EQ(LabelField::stringFromData(QByteArray("Hall\0junk", 9) + QByteArray(23, 'x')), u"Hall"_s);
    EXPECT_EQ(LabelField::stringFromData(QByteArray(32, 'z')), QString(32, u'z'));
    EXPECT_EQ(LabelField::stringFromData(QByteArray("Caf\xc3\xa9")), u"Café"_s);
    // Here the zero byte, not the end of the field, cuts the two-byte character short, so the text
    // is refused instead of trimmed.
    EXPECT_EQ(LabelField::stringFromData(QByteArray("e\xc3\0", 3) + QByteArray(29, '\0')), std::nullopt);
    EXPECT_EQ(LabelField::stringFromData(QByteArray("\xff") + QByteArray(31, 'e')), std::nullopt);
    // An empty field is a valid empty label, distinct from nullopt, which stands for unreadable
    // text.
    EXPECT_EQ(LabelField::stringFromData(QByteArray(32, '\0')), QString());
}

// A full field whose last character an older writer cut short keeps the characters
// before the cut; a field broken anywhere else is still refused.
TEST(LabelField, AFullFieldCutInsideItsLastCharacterKeepsTheWholeOnes)
{
    const struct {
        QByteArray field;
        std::optional<QString> label;
    } cases[] = {
        {QByteArray(31, 'e') + "\xc3", QString(31, u'e')},                          // 1 of 2 bytes
        {QByteArray(30, 'f') + "\xe2\x82", QString(30, u'f')},                      // 2 of 3 (€)
        {QByteArray(29, 'g') + "\xf0\x9f\x98", QString(29, u'g')},                  // 3 of 4 (😀)
        {QByteArray(28, 'h') + "\xc3\xa9" + "\xc3\xa9", QString(28, u'h') + u"éé"_s}, // whole: as it is
        {QByteArray(30, 'i') + "\xc3\xc3", std::nullopt},                           // broken before the cut
        {QByteArray(31, 'j') + "\xa9", std::nullopt},                               // a stray continuation
    };
    for (const auto &c : cases)
        EXPECT_EQ(LabelField::stringFromData(c.field), c.label) << c.field.toHex().toStdString();
}

TEST(LabelField, FirstCharactersKeepsSurrogatePairsWhole)
{
    EXPECT_EQ(LabelField::firstCharacters(u"abc"_s, 32), u"abc"_s);
    EXPECT_EQ(LabelField::firstCharacters(u"abcdef"_s, 3), u"abc"_s);
    // The emoji takes two UTF-16 units and a limit of 3 falls between them, so the result has 2
    // units, fewer than asked for.
    EXPECT_EQ(LabelField::firstCharacters(u"ab😀"_s, 3), u"ab"_s);
}

TEST(LifxFrame, ReadingTheHeader)
{
    // One byte short of the 36-byte header gives no header at all.
    EXPECT_FALSE(LifxFrame::readHeader(QByteArray(35, '\0')));
    // Appending leaves the size field at 36, yet "xyz" is expected as the payload, so the reader
    // goes by the bytes present and not by that field.
    QByteArray datagram = LifxFrame::getState(mac) + "xyz";
    const auto header = LifxFrame::readHeader(datagram);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->type, 101);
    EXPECT_EQ(header->target, mac);
    EXPECT_EQ(header->payload, "xyz");
    EXPECT_EQ(LifxFrame::idFromMac(mac), u"1122334455660000"_s);
}

} // namespace
