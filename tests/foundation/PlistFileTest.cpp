/*
 * Checks PlistFile from values to bytes and back, in XML and binary form, and then its reading and
 * writing of files. Most tests build a value, write it, parse the bytes and compare. A mistake
 * shared by writer and parser would cancel out in such a round trip, so some tests also look at
 * fixed byte positions or hand the bytes to Python's plistlib. The file tests work in temporary
 * directories that are removed when the test ends.
 */
#include "foundation/PlistFile.h"

#include "tests/foundation/BinaryPlistBuilder.h"
#include "tests/foundation/IndependentPlistReader.h"
#include "tests/support/GuardedFifo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>

#include <bit>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Chooses the writer only. The parser is given no hint and has to recognise the form from the
// bytes.
enum class Form { Xml, Binary };

// An empty result means that the value was refused; the reason then goes to error if the caller
// passed one.
QByteArray write(const PlistValue &value, Form form, QString *error = nullptr)
{
    return form == Form::Xml ? PlistFile::toXml(value, error) : PlistFile::toBinary(value, error);
}

// Uses non-fatal checks because the fatal ones need a function that returns void. After a failure
// the value of the failed parse is still returned, so the caller's own comparison will usually
// fail as well.
PlistValue roundTrip(const PlistValue &value, Form form)
{
    QString error;
    const QByteArray bytes = write(value, form, &error);
    EXPECT_FALSE(bytes.isEmpty()) << error.toStdString();
    const PlistReadResult read = PlistFile::parse(bytes);
    EXPECT_TRUE(read.ok()) << read.error.toStdString();
    return read.value;
}

// The value is a plain integer, so if writing fails the key is the only possible cause.
PlistDict dictWithKey(const QString &key)
{
    PlistDict dict;
    dict.insert(key, 1);
    return dict;
}

QDateTime utc(qint64 msSinceUnixEpoch) { return QDateTime::fromMSecsSinceEpoch(msSinceUnixEpoch, Qt::UTC); }

// 2001-01-01T00:00:00Z, where property-list time begins.
constexpr qint64 plistEpochMs = 978307200000;

// A record like the ones the program keeps: nested dictionaries and arrays, text with
// markup characters, data with every byte value, dates, and the extremes of numbers.
PlistDict sampleRecord()
{
    // Holds no NaN, because NaN is unequal to itself and the whole record would then never compare
    // equal after a round trip.
    PlistDict record;
    record.insert(u"name"_s, u"Küche <&> \"Lampe\" ☀ 𝄞"_s);
    record.insert(u""_s, u"empty key"_s);
    QByteArray allBytes;
    // The counter is an int because a byte could not reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b)
        allBytes.append(static_cast<char>(b));
    record.insert(u"data"_s, allBytes);
    // Data of length zero is still a value, unlike a null, which is dropped when a dictionary is
    // written.
    record.insert(u"noData"_s, QByteArray());
    record.insert(u"on"_s, true);
    record.insert(u"off"_s, false);
    // 600 million seconds, about 19 years, after the epoch. It has to be a whole second: XML drops
    // the milliseconds, and the record would come back different.
    record.insert(u"when"_s, utc(plistEpochMs + 600'000'000'000));
    PlistArray integers;
    // Tests read this list by position: index 3 is the large negative number and index 5 the
    // maximum, so new numbers belong at the end.
    for (qint64 n : {qint64(0), qint64(-1), qint64(1) << 40, qint64(-123456789012), std::numeric_limits<qint64>::min(),
                     std::numeric_limits<qint64>::max()})
        integers.append(n);
    record.insert(u"integers"_s, integers);
    PlistArray reals;
    // The list mixes reals that a float holds exactly, such as 0.1f, with ones that need all 64
    // bits, such as 1/3, and includes the smallest positive double, 5e-324.
    for (double r : {static_cast<double>(0.1f), static_cast<double>(-1234.5678f), 1.0 / 3.0, 1e308, 5e-324, -2.5,
                     std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
        reals.append(r);
    record.insert(u"reals"_s, reals);
    PlistArray steps;
    for (int i = 0; i < 3; ++i) {
        PlistDict step;
        step.insert(u"index"_s, i);
        step.insert(u"colour"_s, PlistArray());
        step.insert(u"more"_s, PlistDict());
        steps.append(step);
    }
    record.insert(u"steps"_s, steps);
    return record;
}

} // namespace

TEST(PlistFile, RoundTripsNestedRecordsInBothForms)
{
    const PlistDict record = sampleRecord();
    for (Form form : {Form::Xml, Form::Binary}) {
        SCOPED_TRACE(form == Form::Xml ? "XML" : "binary");
        const PlistValue back = roundTrip(record, form);
        EXPECT_EQ(back, PlistValue(record));
        // Equality compares numbers by value; types must survive too.
        EXPECT_EQ(back.toDict().array(u"integers"_s).at(5).type(), PlistValue::Type::Integer);
        EXPECT_EQ(back.toDict().array(u"reals"_s).at(0).type(), PlistValue::Type::Real);
        EXPECT_EQ(back.toDict().value(u"on"_s).type(), PlistValue::Type::Boolean);
        // QDateTime compares moments, not time zones, so a date that came back in local time would
        // have passed the equality check above.
        EXPECT_EQ(back.toDict().value(u"when"_s).toDate().timeSpec(), Qt::UTC);
        // NaN needs its own check through isnan. It also shows that a bare number, with no
        // container around it, can be the top value.
        EXPECT_TRUE(std::isnan(roundTrip(std::nan(""), form).toReal()));
    }
}

TEST(PlistFile, LargeBinaryListsWithThreeByteReferencesReadBack)
{
    // Past 65,535 objects libplist writes references and offsets 3 bytes wide.
    PlistArray large;
    // The multiples of three are all different, so sharing of equal values cannot shrink the file:
    // 70,000 integers and the array make 70,001 objects, above the 65,536 that two bytes can
    // number.
    for (int i = 0; i < 70'000; ++i)
        large.append(qint64(i) * 3);
    const QByteArray bytes = PlistFile::toBinary(large);
    // The trailer is the last 32 bytes and its byte 7 holds the reference width, which is 25 bytes
    // before the end. If the width were not 3, the rest of the test would prove nothing about it.
    ASSERT_EQ(bytes.at(bytes.size() - 25), 3) << "the reference width this case is about";
    const PlistReadResult read = PlistFile::parse(bytes);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    ASSERT_EQ(read.value.toArray().size(), 70'000);
    EXPECT_EQ(read.value.toArray().at(69'999).toInteger(), 209'997);
}

TEST(PlistFile, RealsKeepTheirExactBits)
{
    // A real that a 32-bit float holds exactly goes into the binary form as 4 bytes
    // (marker 0x22); others take 8 (marker 0x23). Neither loses a bit.
    const struct {
        // 16777216 is 2^24, which a float holds. 16777217 needs one bit more than a float's 24-bit
        // significand, so it must take the wide form. Likewise 0.1f widened to double and 0.1 are
        // different numbers.
        double value;
        char marker;
    } cases[] = {{static_cast<double>(0.1f), '\x22'}, {static_cast<double>(16777216.0f), '\x22'}, {0.1, '\x23'},
                 {16777217.0, '\x23'}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        PlistArray list;
        list.append(c.value);
        const QByteArray binary = PlistFile::toBinary(list);
        EXPECT_EQ(binary.at(10), c.marker); // after "bplist00" and the array's marker and reference
        for (Form form : {Form::Xml, Form::Binary}) {
            const double back = roundTrip(list, form).toArray().at(0).toReal();
            // Bits are compared because == is too weak for this claim: it calls 0.0 and -0.0
            // equal.
            EXPECT_EQ(std::bit_cast<quint64>(back), std::bit_cast<quint64>(c.value));
        }
    }
}

TEST(PlistFile, DatesKeepMillisecondsInBinaryAndWholeSecondsInXml)
{
    const struct {
        // Times before the epoch round down, not towards zero: -4,750 ms lies in the second that
        // starts at -5,000, where cutting off the fraction would give -4,000. The last two rows
        // lie about 63 years after and before the epoch.
        qint64 msFromPlistEpoch;
        qint64 xmlMs; // XML keeps the second the time falls in
    } cases[] = {{0, 0}, {1, 0}, {999, 0}, {86'400'123, 86'400'000}, {-4'750, -5'000}, {-86'400'000, -86'400'000},
                 {2'000'000'000'500, 2'000'000'000'000}, {-2'000'000'000'250, -2'000'000'001'000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.msFromPlistEpoch);
        PlistArray list;
        list.append(utc(plistEpochMs + c.msFromPlistEpoch));
        EXPECT_EQ(roundTrip(list, Form::Binary).toArray().at(0).toDate(), utc(plistEpochMs + c.msFromPlistEpoch));
        EXPECT_EQ(roundTrip(list, Form::Xml).toArray().at(0).toDate(), utc(plistEpochMs + c.xmlMs));
    }
}

TEST(PlistFile, UidsSurviveBothForms)
{
    PlistDict archive;
    PlistDict top;
    // A UID is a type of its own. If it came back as an integer, the number would be right but an
    // archive could no longer tell a reference from a value, hence the type check below.
    top.insert(u"root"_s, PlistUid{1});
    archive.insert(u"$top"_s, top);
    PlistArray objects;
    objects.append(u"$null"_s);
    // 300 does not fit in one byte, so the binary form has to write this UID wider than the one
    // above.
    objects.append(PlistUid{300});
    archive.insert(u"$objects"_s, objects);
    for (Form form : {Form::Xml, Form::Binary}) {
        SCOPED_TRACE(form == Form::Xml ? "XML" : "binary");
        const PlistDict back = roundTrip(archive, form).toDict();
        EXPECT_EQ(back.dict(u"$top"_s).value(u"root"_s).type(), PlistValue::Type::Uid);
        EXPECT_EQ(back.dict(u"$top"_s).value(u"root"_s).toUid().value, 1u);
        EXPECT_EQ(back.array(u"$objects"_s).at(1).toUid().value, 300u);
    }
}

TEST(PlistFile, IntegersBeyondSigned64BitsReadAsTheLargest)
{
    // The first two numbers are 2^64 - 1 and 2^63, both above the largest signed value, 2^63 - 1.
    // They must stop at that maximum; simply keeping the bits would turn them into -1 and the
    // minimum. The last two are in range and must not change.
    const QByteArray xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array>"
                           "<integer>18446744073709551615</integer><integer>9223372036854775808</integer>"
                           "<integer>-1</integer><integer>-9223372036854775808</integer></array></plist>";
    const PlistArray fromXml = PlistFile::parse(xml).value.toArray();
    // Also catches a failed parse, since ok() was not checked and a null value would not give four
    // elements.
    ASSERT_EQ(fromXml.size(), 4);
    EXPECT_EQ(fromXml.at(0).toInteger(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(fromXml.at(1).toInteger(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(fromXml.at(2).toInteger(), -1);
    EXPECT_EQ(fromXml.at(3).toInteger(), std::numeric_limits<qint64>::min());

    // The binary form's 16-byte integer: 2^64 - 1, and -1 in 8 bytes.
    BinaryPlistBuilder list;
    // The top array names its elements by object index. Object 1 has a high half of zeros and a
    // low half of ones; object 2 is the low half alone.
    list.objects = {list.array({1, 2}), QByteArray(1, '\x14') + QByteArray(8, '\0') + QByteArray(8, '\xff'),
                    BinaryPlistBuilder::integer(~quint64(0))};
    const PlistReadResult fromBinary = PlistFile::parse(list.build());
    ASSERT_TRUE(fromBinary.ok()) << fromBinary.error.toStdString();
    EXPECT_EQ(fromBinary.value.toArray().at(0).toInteger(), std::numeric_limits<qint64>::max());
    // The same eight bytes of ones mean -1 here because an 8-byte integer is signed, while the
    // 16-byte one above is a large positive number.
    EXPECT_EQ(fromBinary.value.toArray().at(1).toInteger(), -1);
}

TEST(PlistFile, RefusesToWriteWhatCannotBeRead)
{
    PlistArray withNull;
    withNull.append(PlistValue());
    PlistArray cycle;
    // Makes a real cycle because the appended handle shares its contents with this one; a deep
    // copy would only give an array holding an empty array.
    cycle.append(cycle);
    PlistValue deep = PlistArray();
    // Starts from one array and wraps it 64 times, which makes 65 levels, one more than the limit.
    for (int i = 0; i < PlistReadLimits{}.maxDepth; ++i) {
        // A fresh array is needed on each pass. Appending to one shared array would close a cycle
        // instead of adding a level.
        PlistArray outer;
        outer.append(deep);
        deep = outer;
    }
    const struct {
        const char *name;
        PlistValue value;
        // Only a part of the expected message, so the wording around it may change while the cause
        // stays checked.
        QString reason;
    } cases[] = {
        {"null top", PlistValue(), u"null"_s},
        {"null in an array", withNull, u"null"_s},
        {"contains itself", cycle, u"contains itself"_s},
        {"one level too deep", deep, u"deeper than 64"_s},
        {"invalid date", QDateTime(), u"invalid date"_s},
        {"date beyond 2069", QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC), u"outside the range"_s},
        // The library would cut such text short at the NUL.
        {"text holding U+0000", u"a\u0000b"_s, u"U+0000"_s},
        {"key holding U+0000", dictWithKey(u"k\u0000"_s), u"U+0000"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (Form form : {Form::Xml, Form::Binary}) {
            QString error;
            // A refusal has to give no bytes at all, so that a caller cannot save half a document.
            EXPECT_TRUE(write(c.value, form, &error).isEmpty());
            EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
        }
        // The check that writes nothing must give the same reason as the writers, or a caller that
        // asks first would be told something else.
        EXPECT_TRUE(PlistFile::checkWritable(c.value).contains(c.reason));
    }
    // The table of cases holds a handle to the same array, so the contents themselves have to be
    // emptied; letting this variable go out of scope would not be enough.
    cycle.clear(); // break the reference cycle so the array can be freed

    // One level less than the limit is written and read back.
    EXPECT_TRUE(PlistFile::parse(PlistFile::toXml(deep.toArray().at(0))).ok());

    // A null inside a dictionary is left out: it reads back as absent.
    PlistDict withNullEntry;
    withNullEntry.insert(u"gone"_s, PlistValue());
    withNullEntry.insert(u"kept"_s, 1);
    const PlistDict back = PlistFile::parse(PlistFile::toXml(withNullEntry)).value.toDict();
    // Comparing the whole key list shows both that the null entry is gone and that its neighbour
    // was not lost with it.
    EXPECT_EQ(back.keys(), QStringList{u"kept"_s});
}

TEST(PlistFile, TextXmlCannotCarryIsWrittenInBinaryThatOtherReadersTake)
{
    PlistDict record;
    // The record puts unfit characters in a value and in keys, since both end up as XML text and
    // both have to be checked.
    record.insert(u"label"_s, u"Kitchen\u000BLamp"_s); // a vertical tab, as a lamp may report it
    record.insert(u"bell\u0007"_s, 1);
    record.insert(u"end\uFFFF"_s, true);
    record.insert(u"lines"_s, u"one\r\ntwo"_s); // XML readers would keep only the line feed
    PlistDict plain;
    // Tab and line feed are the control characters that XML text can carry unchanged, and the
    // markup characters can be escaped, so nothing here calls for the binary form.
    plain.insert(u"label"_s, u"Tab\tand\nline <&> \U0001F600"_s);

    QString error;
    EXPECT_TRUE(PlistFile::toXml(record, &error).isEmpty());
    EXPECT_TRUE(error.contains(u"XML cannot carry"_s)) << error.toStdString();

    // The record that toXml has just refused must come out complete in binary, with no character
    // replaced or dropped.
    const QByteArray binary = PlistFile::toXmlOrBinary(record);
    ASSERT_TRUE(binary.startsWith("bplist00"));
    EXPECT_EQ(PlistFile::parse(binary).value, PlistValue(record));
    // Our own parser could agree with a mistake in our own writer, so a second reader has to find
    // the same keys and text.
    const std::optional<QJsonDocument> independent = IndependentPlistReader::readWithPlistlib(binary);
    ASSERT_TRUE(independent.has_value()) << "plistlib refused the file";
    EXPECT_EQ(independent->object(), (QJsonObject{{u"label"_s, u"Kitchen\u000BLamp"_s},
                                                  {u"bell\u0007"_s, 1},
                                                  {u"end\uFFFF"_s, true},
                                                  {u"lines"_s, u"one\r\ntwo"_s}}));

    // Text XML carries stays XML, well-formed for any reader.
    const QByteArray xml = PlistFile::toXmlOrBinary(plain);
    ASSERT_TRUE(xml.startsWith("<?xml"));
    // An empty message means that the outside XML reader found nothing wrong.
    EXPECT_EQ(IndependentPlistReader::xmlError(xml), QString());
    EXPECT_EQ(PlistFile::parse(xml).value, PlistValue(plain));
    ASSERT_TRUE(IndependentPlistReader::readWithPlistlib(xml).has_value());
    EXPECT_EQ(IndependentPlistReader::readWithPlistlib(xml)->object().value(u"label"_s).toString(),
              plain.string(u"label"_s));
}

// The binary form is the program's own writing: another reader takes it, long lists
// and text get their counts after the marker, and equal values are written once.
TEST(PlistFile, TheBinaryFormIsOneOtherReadersTakeAndSharesEqualValues)
{
    PlistDict record = sampleRecord();
    // The reader's JSON has no dates nor infinities.
    record.remove(u"when"_s);
    // Infinities would be lost on the way through JSON, so the record is cut down before it is
    // written and both sides hold the same entries.
    record.remove(u"reals"_s);
    PlistArray many;
    for (int i = 0; i < 1000; ++i)
        many.append(u"the same text, %1"_s.arg(i % 2));
    record.insert(u"many"_s, many);
    // The accented letter is not ASCII, so this is stored as 16-bit text, and its length of 300 is
    // too large for the marker's own low four bits.
    record.insert(u"long text, past fourteen characters"_s, QString(300, u'é'));
    const QByteArray binary = PlistFile::toBinary(record);
    EXPECT_EQ(PlistFile::parse(binary).value, PlistValue(record));

    const std::optional<QJsonDocument> independent = IndependentPlistReader::readWithPlistlib(binary, true);
    ASSERT_TRUE(independent.has_value()) << "plistlib refused the file";
    const QJsonObject read = independent->object();
    EXPECT_EQ(read.value(u"name"_s).toString(), record.string(u"name"_s));
    EXPECT_EQ(read.value(u"long text, past fourteen characters"_s).toString(), QString(300, u'é'));
    EXPECT_EQ(read.value(u"many"_s).toArray().size(), 1000);
    EXPECT_EQ(read.value(u"many"_s).toArray().at(999).toString(), u"the same text, 1"_s);
    // JSON numbers arrive as doubles. This one is far below 2^53 and stays exact, which the two
    // extremes in the same list would not.
    EXPECT_EQ(read.value(u"integers"_s).toArray().at(3).toDouble(), -123456789012.0);
    // JSON has no type for bytes, so the reader hands data over as an object with base64 text
    // under "$data".
    EXPECT_EQ(read.value(u"data"_s).toObject().value(u"$data"_s).toString(),
              QString::fromLatin1(record.data(u"data"_s).toBase64()));
    EXPECT_EQ(read.value(u"steps"_s).toArray().at(2).toObject().value(u"index"_s).toInt(), 2);

    // The trailer's object count: the thousand texts are two objects.
    const quint64 objects = qFromBigEndian<quint64>(binary.constData() + binary.size() - 24);
    // The count is the first of the trailer's three last 8-byte numbers, hence 24 bytes from the
    // end. The bound is loose, but without sharing the texts alone would make a thousand objects.
    EXPECT_LT(objects, 100u);
}

TEST(PlistFile, ReadsOnlyRegularFilesAndNeverWaits)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(u"pipe.plist"_s);
    const GuardedFifo guard(fifo);
    // Without the pipe its row would only show how a missing file is reported.
    ASSERT_TRUE(guard.made());
    ASSERT_TRUE(QDir().mkpath(dir.filePath(u"folder.plist"_s)));
    // The link exists but its target does not, not even the folder. It has to be reported as a
    // link, not as a missing file.
    ASSERT_TRUE(QFile::link(dir.filePath(u"nowhere/x.plist"_s), dir.filePath(u"link.plist"_s)));
    ASSERT_TRUE(PlistFile::writeFileAtomically(dir.filePath(u"real.plist"_s), PlistFile::toXml(sampleRecord())));
    ASSERT_TRUE(QFile::link(dir.filePath(u"real.plist"_s), dir.filePath(u"to-real.plist"_s)));
    using File = PlistReadResult::File;
    const struct {
        const char *name;
        File file;
        // An empty reason marks a row that must be read successfully. The text check still holds
        // there, because every string contains the empty one.
        QString reason;
    } cases[] = {
        {"pipe.plist", File::Unopened, u"is a named pipe, not a file"_s},
        {"folder.plist", File::Unopened, u"is a folder, not a file"_s},
        {"link.plist", File::Unopened, u"is a symbolic link to %1"_s.arg(dir.filePath(u"nowhere/x.plist"_s))},
        {"missing.plist", File::Missing, u"missing.plist"_s},
        {"to-real.plist", File::Read, QString()},
    };
    QElapsedTimer clock;
    clock.start();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const PlistReadResult read = PlistFile::readFile(dir.filePath(QString::fromLatin1(c.name)));
        // Missing and Unopened must stay apart, so that a caller can tell that nothing is there
        // from something being there that cannot be read.
        EXPECT_EQ(read.file, c.file);
        EXPECT_EQ(read.ok(), c.reason.isEmpty());
        EXPECT_TRUE(read.error.contains(c.reason)) << read.error.toStdString();
    }
    // One bound covers all the reads together. Opening a pipe in the usual blocking way would wait
    // for a writer, so this line catches slow reads, not one that never returns.
    EXPECT_LT(clock.elapsed(), 2000) << "a read waited";
}

TEST(PlistFile, WritesFilesAtomicallyAndReadsThemBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Neither folder in this path exists yet, so the write has to create both.
    const QString path = dir.filePath(u"new/folder/Settings.plist"_s);
    QString error;
    ASSERT_TRUE(PlistFile::writeFileAtomically(path, PlistFile::toXml(sampleRecord()), &error))
        << error.toStdString();
    EXPECT_EQ(PlistFile::readFile(path).value, PlistValue(sampleRecord()));
    // The second write replaces an existing file with a much shorter one. Old bytes left behind
    // the new ones would spoil the result, as a binary list is read from its end.
    ASSERT_TRUE(PlistFile::writeFileAtomically(path, PlistFile::toBinary(PlistDict()), &error));
    EXPECT_EQ(PlistFile::readFile(path).value, PlistValue(PlistDict()));
    // Hidden entries are listed too, so a temporary file left beside the target would show up
    // here.
    EXPECT_EQ(QDir(dir.filePath(u"new/folder"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"Settings.plist"_s});

    // A folder in the way of the file: the write fails, says why, and leaves no trace.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(u"blocked/Settings.plist"_s)));
    EXPECT_FALSE(PlistFile::writeFileAtomically(dir.filePath(u"blocked/Settings.plist"_s), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    // The one entry left is the folder that was in the way: it is neither replaced nor joined by a
    // temporary file.
    EXPECT_EQ(QDir(dir.filePath(u"blocked"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"Settings.plist"_s});

    const PlistReadResult missing = PlistFile::readFile(dir.filePath(u"missing.plist"_s));
    EXPECT_FALSE(missing.ok());
    // The message has to name the file, since the caller may show it without any other context.
    EXPECT_TRUE(missing.error.contains(u"missing.plist"_s));
}
