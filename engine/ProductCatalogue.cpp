/*
 * Answers product questions from a JSON file that is read on demand. The instance lookups go
 * through productWithID(), which calls load() first and scans the first vendor's products in file
 * order; productFeature() and the description lookup then read fields of the object found. A
 * failed load looks to them like an unlisted product, so callers that need to tell the two apart
 * must ask isLoaded().
 */
#include "engine/ProductCatalogue.h"

#include "foundation/Log.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <utility>

using namespace Qt::StringLiterals;

namespace {
const QString unknownDescription = u"Unknown"_s;

// A feature flag as the catalogue writes it: a boolean, or a number read as one.
bool featureIsSet(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0.0;
    // Text, null and a missing value all count as not set.
    return false;
}
} // namespace

QString ProductCatalogue::bundledPath()
{
    return u":/products.json"_s;
}

ProductCatalogue::ProductCatalogue(QString path) : m_path(std::move(path)) {}

QString ProductCatalogue::vendorDescriptionFromVendorID(quint32 vendorID)
{
    return vendorID == 1 ? u"LIFX"_s : unknownDescription;
}

std::optional<QString> ProductCatalogue::productDescriptionFromProductID(quint32 productID)
{
    const std::optional<QJsonObject> product = productWithID(productID);
    // Also reached when the catalogue could not be loaded.
    if (!product)
        return unknownDescription;
    const QJsonValue name = product->value("name"_L1);
    if (!name.isString())
        return std::nullopt;
    return name.toString();
}

bool ProductCatalogue::productIDHasColour(quint32 productID)
{
    return productFeature(productID, "color"_L1);
}

bool ProductCatalogue::productIDHasMultizone(quint32 productID)
{
    return productFeature(productID, "multizone"_L1);
}

LampCapabilities ProductCatalogue::lampCapabilitiesFromProductID(quint32 productID)
{
    return productIDHasColour(productID) ? colourLampCapabilities : plainLampCapabilities;
}

bool ProductCatalogue::productFeature(quint32 productID, QLatin1StringView feature)
{
    const std::optional<QJsonObject> product = productWithID(productID);
    // A missing or non-object "features" becomes an empty object, and a missing flag becomes an
    // undefined value, so each gap in the chain ends as false.
    return product && featureIsSet(product->value("features"_L1).toObject().value(feature));
}

std::optional<QJsonObject> ProductCatalogue::productWithID(quint32 productID)
{
    if (!load())
        return std::nullopt;
    // Taking the first vendor relies on load() having refused an empty list; a missing "products"
    // gives an empty array and the loop finds nothing.
    const QJsonArray products = m_vendors.first().toObject().value("products"_L1).toArray();
    for (const QJsonValue &entry : products) {
        // The fallback of -1 cannot match, because a quint32 widened to qint64 is never negative;
        // a "pid" of 27.5 therefore matches neither 27 nor 28.
        const QJsonValue pid = entry.toObject().value("pid"_L1);
        // Whole numbers only: a fractional or out-of-range "pid" names no product.
        if (pid.isDouble() && pid.toInteger(-1) == static_cast<qint64>(productID))
            return entry.toObject();
    }
    return std::nullopt;
}

bool ProductCatalogue::load()
{
    if (m_loaded)
        return true;

    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        reportLoadFailure(u"cannot be read: "_s + file.errorString());
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        reportLoadFailure(u"is not valid JSON: %1 at offset %2"_s.arg(error.errorString()).arg(error.offset));
        return false;
    }
    if (!document.isArray() || document.array().isEmpty()) {
        reportLoadFailure(u"is not a non-empty list of vendors"_s);
        return false;
    }

    // Set only after every check has passed, so a failed attempt leaves m_loaded false and the
    // next lookup tries again.
    m_vendors = document.array();
    m_loaded = true;
    m_lastFailure.clear();
    return true;
}

void ProductCatalogue::reportLoadFailure(const QString &reason)
{
    // Every lookup retries, several times per lamp and heartbeat: say each reason once.
    if (reason == m_lastFailure)
        return;
    // Only the latest reason is kept, so a different failure is logged and becomes the one
    // compared against.
    m_lastFailure = reason;
    logLine(LogLevel::Error, u"product catalogue "_s + m_path + u' ' + reason);
}
