/*
 * Checks how product numbers become names, colour and multizone flags and lamp capabilities, using
 * a small hand-written list, the bundled list and files that cannot be used. The file-based tests
 * write products.json through a CatalogueFile and pass its path to a ProductCatalogue, whose
 * lookups do the reading. Together they fix when that happens: after a failed read a later lookup
 * tries again, while a successful read is kept for as long as the object lives. The last test
 * stands apart and covers the default for lamp records that carry no capabilities.
 */
#include "engine/ProductCatalogue.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// A catalogue of our own, with the awkward entries the reader must cope with.
const QByteArray smallCatalogue = R"([
  {"vid": 1, "name": "LIFX", "products": [
    {"pid": 1, "name": "Colour Lamp", "features": {"color": true, "multizone": false}},
    {"pid": 2, "name": "Strip", "features": {"color": true, "multizone": true}},
    {"pid": 3, "name": "White Lamp", "features": {"color": false, "multizone": false}},
    {"pid": 1, "name": "Second Listing", "features": {"color": false, "multizone": true}},
    {"pid": 4, "features": {"color": true}},
    {"pid": 5, "name": 17, "features": {"color": 1, "multizone": 0}},
    {"pid": 6, "name": "No Features"},
    {"pid": 7.5, "name": "Fractional"},
    {"name": "No Number", "features": {"color": true}},
    {"pid": 4294967295, "name": "Largest", "features": {"multizone": true}}
  ]},
  {"vid": 2, "name": "Other", "products": [
    {"pid": 500, "name": "Other Vendor Lamp", "features": {"color": true, "multizone": true}}
  ]}
])";

// Owns a temporary directory that is deleted with the object. No file exists until write() is
// called, which the "missing" case below relies on.
class CatalogueFile
{
public:
    CatalogueFile() { EXPECT_TRUE(m_dir.isValid()); }
    QString path() const { return m_dir.filePath(u"products.json"_s); }
    // Truncates first, so a shorter text leaves no tail of a longer one behind. A failing ASSERT
    // returns from this function only: the failure is recorded, but the calling test carries on.
    void write(const QByteArray &contents) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(contents), contents.size());
    }
    void remove() const { QFile::remove(path()); }

private:
    QTemporaryDir m_dir;
};

struct ProductCase {
    quint32 pid;
    // Empty when the entry is found but has no usable name. A number that is not listed gives the
    // text "Unknown" instead, so the two outcomes stay distinguishable.
    std::optional<QString> name;
    bool colour;
    bool multizone;
};

TEST(ProductCatalogue, LooksProductsUpInTheFirstVendorEntryByFirstMatchingNumber)
{
    CatalogueFile file;
    file.write(smallCatalogue);
    ProductCatalogue catalogue(file.path());

    const ProductCase cases[] = {
        {1, u"Colour Lamp"_s, true, false}, // the first of two listings of 1
        {2, u"Strip"_s, true, true},
        {3, u"White Lamp"_s, false, false},
        {4, std::nullopt, true, false},     // matched, but without a name
        {5, std::nullopt, true, false},     // a name that is not text; flags as numbers
        {6, u"No Features"_s, false, false},
        {7, u"Unknown"_s, false, false},    // 7.5 is not product 7
        {0, u"Unknown"_s, false, false},    // an entry without "pid" is no product 0
        {500, u"Unknown"_s, false, false},  // listed only by the second vendor
        {4294967295u, u"Largest"_s, false, true},
        {99, u"Unknown"_s, false, false},
    };
    for (const ProductCase &c : cases) {
        SCOPED_TRACE(c.pid);
        EXPECT_EQ(catalogue.productDescriptionFromProductID(c.pid), c.name);
        EXPECT_EQ(catalogue.productIDHasColour(c.pid), c.colour);
        EXPECT_EQ(catalogue.productIDHasMultizone(c.pid), c.multizone);
        // Capabilities follow the colour flag alone. Product 2 (colour and multizone) gives 7 just
        // as product 1 (colour only) does, and product 4294967295 (multizone without colour) gives
        // 2 like a plain lamp.
        EXPECT_EQ(catalogue.lampCapabilitiesFromProductID(c.pid).toInt(), c.colour ? 7 : 2);
    }
}

// The vendor lookup is static and needs no ProductCatalogue object. Any number but 1 is "Unknown",
// tried at zero, at a neighbour and at the largest quint32.
TEST(ProductCatalogue, NamesOnlyVendorOneAndNeverAsksTheCatalogue)
{
    for (const quint32 vendor : {0u, 2u, 4294967295u})
        EXPECT_EQ(ProductCatalogue::vendorDescriptionFromVendorID(vendor), u"Unknown"_s) << vendor;
    EXPECT_EQ(ProductCatalogue::vendorDescriptionFromVendorID(1), u"LIFX"_s);
}

TEST(ProductCatalogue, BundledCatalogueFollowsLifxList)
{
    ProductCatalogue catalogue;
    EXPECT_EQ(catalogue.productDescriptionFromProductID(1), u"LIFX Original 1000"_s);
    // Asked after a lookup, since lookups are what load the list. ASSERT ends the test here,
    // because the remaining checks mean nothing without the bundled list.
    ASSERT_TRUE(catalogue.isLoaded());
    EXPECT_EQ(catalogue.lampCapabilitiesFromProductID(1).toInt(), 7);
    EXPECT_EQ(catalogue.productDescriptionFromProductID(10), u"LIFX White 800 (Low Voltage)"_s);
    EXPECT_EQ(catalogue.lampCapabilitiesFromProductID(10).toInt(), 2);
    EXPECT_EQ(catalogue.productDescriptionFromProductID(31), u"LIFX Z"_s);
    EXPECT_TRUE(catalogue.productIDHasMultizone(31));
    EXPECT_TRUE(catalogue.productIDHasColour(31));
    EXPECT_FALSE(catalogue.productIDHasMultizone(1));
}

// An unusable file must behave like a list without the product: name "Unknown", both flags false,
// capabilities 2. The same object has to recover once the file is good.
TEST(ProductCatalogue, UnusableCatalogueIsLoggedOnceAnsweredAsUnlistedAndReadAgainLater)
{
    const struct {
        const char *what;
        std::optional<QByteArray> contents; // nothing: no file at all
        // A fragment of the expected message. The last two cases are well-formed JSON, so they get
        // past the parser and are refused for their shape instead.
        const char *logged;
    } cases[] = {
        {"missing", std::nullopt, "cannot be read"},
        {"invalid JSON", R"([{"vid": 1, "products": [)", "is not valid JSON"},
        {"not UTF-8", "[{\"name\": \"\xff\xfe\"}]", "is not valid JSON"},
        {"an object", R"({"vid": 1, "products": []})", "is not a non-empty list"},
        {"an empty list", "[]", "is not a non-empty list"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CatalogueFile file;
        if (c.contents)
            file.write(*c.contents);
        // Built before the capture starts, so the message looked for below has to come from a
        // lookup.
        ProductCatalogue catalogue(file.path());

        ::testing::internal::CaptureStderr();
        // Three rounds of four lookups make twelve chances to log, yet the message may appear just
        // once.
        for (int lookup = 0; lookup < 3; ++lookup) {
            EXPECT_EQ(catalogue.productDescriptionFromProductID(2), u"Unknown"_s);
            EXPECT_FALSE(catalogue.productIDHasColour(2));
            EXPECT_FALSE(catalogue.productIDHasMultizone(2));
            EXPECT_EQ(catalogue.lampCapabilitiesFromProductID(2).toInt(), 2);
        }
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(catalogue.isLoaded());
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        // The first and last positions agree when there is a single occurrence. They would also
        // agree if there were none, which the check before this one rules out.
        EXPECT_EQ(log.find(c.logged), log.rfind(c.logged)) << "logged more than once: " << log;
        EXPECT_NE(log.find(file.path().toStdString()), std::string::npos) << log;

        // Same object, same path, now with a usable file: the earlier failure must not have been
        // remembered as final.
        file.write(smallCatalogue);
        EXPECT_TRUE(catalogue.productIDHasMultizone(2));
        EXPECT_EQ(catalogue.productDescriptionFromProductID(2), u"Strip"_s);
        EXPECT_TRUE(catalogue.isLoaded());
    }
}

TEST(ProductCatalogue, KeepsTheCatalogueOnceRead)
{
    CatalogueFile file;
    file.write(smallCatalogue);
    ProductCatalogue catalogue(file.path());
    ASSERT_EQ(catalogue.productDescriptionFromProductID(3), u"White Lamp"_s);

    file.remove();
    EXPECT_EQ(catalogue.productDescriptionFromProductID(3), u"White Lamp"_s);
    // If the file were read again, this empty list would be refused and product 2 would be
    // "Unknown". Product 2 was not asked for earlier, so its name shows that the whole list was
    // kept, not just the answers already given.
    file.write("[]");
    EXPECT_EQ(catalogue.productDescriptionFromProductID(2), u"Strip"_s);
}

// A missing "capabilities" key means a colour lamp, whereas an unlisted product number counts as a
// plain one. The value 7 is 1 + 2 + 4, so a colour lamp has the plain lamp's 2 and more besides.
TEST(LampCapabilities, RecordWithoutCapabilitiesCountsAsColourLamp)
{
    PlistDict lamp;
    EXPECT_EQ(lampCapabilitiesOfRecord(lamp), colourLampCapabilities);
    lamp.insert(u"capabilities"_s, 2);
    EXPECT_EQ(lampCapabilitiesOfRecord(lamp), plainLampCapabilities);
    EXPECT_FALSE(lampCapabilitiesOfRecord(lamp).testFlag(LampCapability::HueAndSaturation));
    EXPECT_EQ(colourLampCapabilities.toInt(), 7);
}

} // namespace
