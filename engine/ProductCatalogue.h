#pragma once

#include "engine/LampCapabilities.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// LIFX's product catalogue: which products there are, their names, and which of
// them show colours or have zones. The catalogue is a JSON file in LIFX's
// published shape (a list of vendors, each with its "products"); only the first
// vendor entry is consulted.
//
// The file is read on the first lookup. When it cannot be read or is not a
// non-empty list, the lookup answers as for an unlisted product and the next
// lookup reads again; once read, the catalogue is kept for the object's lifetime.
// A failed read is logged, once for each new reason.
//
// Main thread only.
class ProductCatalogue final
{
public:
    // The catalogue that ships with the application, in its resources.
    static QString bundledPath();

    explicit ProductCatalogue(QString path = bundledPath());
    Q_DISABLE_COPY_MOVE(ProductCatalogue)

    // "LIFX" for vendor 1 and "Unknown" for any other; the catalogue is not consulted.
    static QString vendorDescriptionFromVendorID(quint32 vendorID);

    // The "name" of the first product whose "pid" is `productID`; "Unknown" when no
    // product matches; nothing when the matching product has no textual "name".
    std::optional<QString> productDescriptionFromProductID(quint32 productID);
    // The matching product's "features" "color" or "multizone"; false when no product
    // matches or the feature is absent.
    bool productIDHasColour(quint32 productID);
    bool productIDHasMultizone(quint32 productID);
    // Every capability for a colour product, brightness alone for any other.
    LampCapabilities lampCapabilitiesFromProductID(quint32 productID);

    // Whether the catalogue has been read successfully.
    bool isLoaded() const { return m_loaded; }

private:
    bool load();
    void reportLoadFailure(const QString &reason);
    // The first product object whose "pid" is `productID`, or nothing.
    std::optional<QJsonObject> productWithID(quint32 productID);
    bool productFeature(quint32 productID, QLatin1StringView feature);

    QString m_path;
    QJsonArray m_vendors;
    bool m_loaded = false;
    QString m_lastFailure;
};
