/*
 * Pins down how the engine's small JSON reader turns text into nested records. The reader is no
 * full parser: it cuts the text into pieces at separators, trims brackets and braces and keeps
 * scalars as text, and the table fixes those results, odd ones included. Each row runs through one
 * parameterised test that compares whole records. The bounds tests build texts exactly at a limit
 * and just past it; a refused text gives an empty record, not a partial one.
 */
#include "engine/JsonReader.h"
#include "tests/support/PlistRecord.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The name also becomes the last part of the test's name, so it must be unique in the table and
// use only letters, digits and underscores.
struct ReaderCase {
    const char *name;
    QString text;
    PlistDict expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the raw
// bytes of the struct.
void PrintTo(const ReaderCase &c, std::ostream *os)
{
    *os << c.name;
}

class JsonReaderCases : public ::testing::TestWithParam<ReaderCase>
{
};

// Records as text, so that a failure shows what was read.
std::string describe(const PlistDict &dict)
{
    std::string text = "{";
    for (const auto &[key, value] : dict.entries().asKeyValueRange()) {
        text += '"' + key.toStdString() + "\": ";
        // Nested records recurse, while other values are put in quotes, so an empty string still
        // shows as "".
        text += value.isDict() ? describe(value.toDict()) : '"' + value.toString().toStdString() + '"';
        text += "; ";
    }
    return text + "}";
}

TEST_P(JsonReaderCases, ReadsTheRecord)
{
    const PlistDict read = dictionaryOfDictionariesFromJSON(GetParam().text);
    EXPECT_EQ(read, GetParam().expected) << describe(read) << "\nexpected " << describe(GetParam().expected);
}

// Shared by three rows, which must give the same nested record whether it comes first, comes last
// or is spread over several lines.
const PlistDict sunTimes = record({{u"sunrise"_s, u"7:27:02 AM"_s}, {u"sunset"_s, u"5:05:55 PM"_s}});

// Two rows traced: {"a",:"","b":} splits into a piece holding just "a", which has no colon and is
// skipped, then :"" with an empty key and an empty value, then "b": with an empty value. In
// {"m":[[1,2],3],"k":"v"} the first "]" ends the bracketed run, so the next comma splits; m keeps
// [[1,2] and the leftover 3] is skipped for want of a colon.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonReaderCases,
    ::testing::Values(
        ReaderCase{"service_reply",
                   uR"({"results":{"sunrise":"7:27:02 AM","sunset":"5:05:55 PM"},"status":"OK"})"_s,
                   record({{u"results"_s, sunTimes}, {u"status"_s, u"OK"_s}})},
        // Both closing braces are trimmed away, yet the nested record is complete.
        ReaderCase{"nested_record_closes_parent",
                   uR"({"status":"OK","results":{"sunrise":"7:27:02 AM","sunset":"5:05:55 PM"}})"_s,
                   record({{u"status"_s, u"OK"_s}, {u"results"_s, sunTimes}})},
        ReaderCase{"pretty_printed",
                   u"{\n  \"results\" : {\n    \"sunrise\" : \"7:27:02 AM\",\n    \"sunset\" : \"5:05:55 PM\"\n  },\n"
                   u"  \"status\" : \"OK\"\n}"_s,
                   record({{u"results"_s, sunTimes}, {u"status"_s, u"OK"_s}})},
        ReaderCase{"scalars_stay_text",
                   uR"({"day_length":51444,"ok":true,"none":null,"neg":-1.5})"_s,
                   record({{u"day_length"_s, u"51444"_s},
                           {u"ok"_s, u"true"_s},
                           {u"none"_s, u"null"_s},
                           {u"neg"_s, u"-1.5"_s}})},
        ReaderCase{"commas_in_quotes_brackets_and_nested_records",
                   uR"({"q":"a,b","list":[1,2,"x"],"n":{"c":"d,e","f":[3,4]},"z":"end"})"_s,
                   record({{u"q"_s, u"a,b"_s},
                           {u"list"_s, uR"([1,2,"x"])"_s},
                           // Step 1 trims the nested record's last "]" with its "}".
                           {u"n"_s, record({{u"c"_s, u"d,e"_s}, {u"f"_s, u"[3,4"_s}})},
                           {u"z"_s, u"end"_s}})},
        // Brackets are a flag, not a count: the first "]" ends the bracketed run.
        ReaderCase{"brackets_are_a_flag",
                   uR"({"m":[[1,2],3],"k":"v"})"_s,
                   record({{u"m"_s, u"[[1,2]"_s}, {u"k"_s, u"v"_s}})},
        ReaderCase{"empty_array_value_at_end_is_trimmed",
                   uR"({"a":"b","list":[]})"_s,
                   record({{u"a"_s, u"b"_s}, {u"list"_s, u""_s}})},
        // A "|" splits too; the tail without a colon is dropped, one with a colon kept.
        ReaderCase{"bar_splits_entries",
                   uR"({"a":"x|y","b":"p|q:r"})"_s,
                   record({{u"a"_s, u"x"_s}, {u"b"_s, u"p"_s}, {u"q"_s, u"r"_s}})},
        // No escapes: the escaped quote ends the quoted run, so the next comma splits.
        ReaderCase{"escaped_quote_toggles",
                   uR"({"a":"say \"hi, x:y\"","b":"c"})"_s,
                   record({{u"a"_s, uR"(say \"hi)"_s}, {u"x"_s, uR"(y\)"_s}, {u"b"_s, u"c"_s}})},
        ReaderCase{"later_key_replaces_earlier",
                   uR"({"a":"1","b":"2","a":"3"})"_s,
                   record({{u"a"_s, u"3"_s}, {u"b"_s, u"2"_s}})},
        ReaderCase{"pieces_without_colon_skipped_and_empty_values_kept",
                   uR"({"a",:"","b":})"_s,
                   record({{u""_s, u""_s}, {u"b"_s, u""_s}})},
        ReaderCase{"empty_text", u""_s, PlistDict()},
        ReaderCase{"only_brackets_and_braces", u"[{{}}]]"_s, PlistDict()},
        ReaderCase{"non_ascii_copied", u"{\"name\":\"Küche ☀\"}"_s, record({{u"name"_s, u"Küche ☀"_s}})}),
    [](const ::testing::TestParamInfo<ReaderCase> &param) { return std::string(param.param.name); });

// Depth 2 gives {"k1":{"k2":"leaf"}}: the keys are numbered from the outside in, and there is one
// closing brace for each level.
QString nestedText(int depth)
{
    QString text;
    for (int level = 1; level <= depth; ++level)
        text += u"{\"k%1\":"_s.arg(level);
    return text + u"\"leaf\""_s + QString(depth, u'}');
}

TEST(JsonReaderBounds, ReadsRecordsNestedUpToTheDepthBoundAndNothingDeeper)
{
    PlistDict record = dictionaryOfDictionariesFromJSON(nestedText(maximumJsonRecordDepth));
    // Stops one level short because the innermost record holds the text "leaf", not another
    // record. After the loop, record is that innermost one.
    for (int level = 1; level < maximumJsonRecordDepth; ++level) {
        ASSERT_TRUE(record.value(u"k%1"_s.arg(level)).isDict()) << "level " << level;
        record = record.dict(u"k%1"_s.arg(level));
    }
    EXPECT_EQ(record.string(u"k%1"_s.arg(maximumJsonRecordDepth)), u"leaf"_s);

    // One level too many empties the whole result; the levels within the bound are not kept.
    EXPECT_TRUE(dictionaryOfDictionariesFromJSON(nestedText(maximumJsonRecordDepth + 1)).isEmpty());
    // A deep attack padded inside an otherwise good reply spoils the whole reply.
    EXPECT_TRUE(
        dictionaryOfDictionariesFromJSON(u"{\"status\":\"OK\",\"x\":"_s + nestedText(5000) + u"}"_s).isEmpty());
}

TEST(JsonReaderBounds, RefusesTextLongerThanTheLengthBound)
{
    const QString prefix = u"{\"a\":\""_s;
    const QString suffix = u"\"}"_s;
    // The prefix has 6 characters and the suffix 2, so a value of maximumJsonTextLength - 8 makes
    // the whole text exactly as long as allowed.
    QString value(maximumJsonTextLength - prefix.size() - suffix.size(), u'x');
    const PlistDict fits = dictionaryOfDictionariesFromJSON(prefix + value + suffix);
    EXPECT_EQ(fits.string(u"a"_s), value);

    // A single further character crosses the bound, which shows that the limit itself is still
    // accepted.
    value.append(u'x');
    EXPECT_TRUE(dictionaryOfDictionariesFromJSON(prefix + value + suffix).isEmpty());
}

} // namespace
