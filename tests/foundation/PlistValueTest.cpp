/*
 * Checks how property list values share, compare and convert. Dictionaries act as handles to
 * shared contents until deepCopy() parts them, equality looks at contents, and one table sets the
 * integer, real and flag readings of each value side by side.
 */
#include "foundation/PlistValue.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(PlistValue, DictionariesAreSharedUntilDeepCopied)
{
    PlistDict lamp;
    lamp.insert(u"label"_s, u"Desk"_s);
    PlistDict zones;
    lamp.insert(u"zones"_s, zones);

    const PlistValue handedOn = lamp;
    handedOn.toDict().insert(u"onoff"_s, true);
    // zones was inserted while still empty, so lamp shows 12 only if the insert kept a handle to
    // the same contents.
    zones.insert(u"0"_s, 12);
    EXPECT_TRUE(lamp.boolean(u"onoff"_s));
    EXPECT_EQ(lamp.dict(u"zones"_s).integer(u"0"_s), 12);

    PlistDict copy = lamp.deepCopy();
    copy.dict(u"zones"_s).insert(u"1"_s, 3);
    copy.insert(u"label"_s, u"Hall"_s);
    EXPECT_FALSE(lamp.dict(u"zones"_s).contains(u"1"_s));
    EXPECT_EQ(lamp.string(u"label"_s), u"Desk"_s);
}

TEST(PlistValue, EqualityIsByValue)
{
    PlistArray a;
    a.append(1);
    a.append(u"x"_s);
    PlistArray b;
    b.append(1.0);
    b.append(u"x"_s);
    EXPECT_EQ(PlistValue(a), PlistValue(b));
    b.append(false);
    EXPECT_NE(PlistValue(a), PlistValue(b));
    EXPECT_NE(PlistValue(u"1"_s), PlistValue(1));
    EXPECT_NE(PlistValue(), PlistValue(0));
}

TEST(PlistValue, ReadsNumbersByThePlatformRules)
{
    struct Case {
        PlistValue value;
        qint64 integer;
        double real;
        bool flag;
    };
    // The three readings are independent: "  -12.75e1x" stops at the point as an integer (-12) but
    // takes the exponent as a real (-127.5), and "YES" is true though both numbers are 0.
    const Case cases[] = {
        {u"0.5"_s, 0, 0.5, false},     {u"7abc"_s, 7, 7.0, true},   {u"  -12.75e1x"_s, -12, -127.5, true},
        {u"abc"_s, 0, 0.0, false},     {u"YES"_s, 0, 0.0, true},    {u"00"_s, 0, 0.0, false},
        {2.9, 2, 2.9, true},           {-2.9, -2, -2.9, true},      {true, 1, 1.0, true},
        {PlistValue(), 0, 0.0, false}, {u"99999999999999999999"_s, INT64_MAX, 1e20, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        EXPECT_EQ(c.value.toInteger(), c.integer);
        EXPECT_DOUBLE_EQ(c.value.toReal(), c.real);
        EXPECT_EQ(c.value.toBool(), c.flag);
    }
}
