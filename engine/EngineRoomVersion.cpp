// A lamp's version record: vendor, product, version and what it can show.
#include "engine/EngineRoom.h"
#include "engine/RecordKeys.h"
#include "foundation/Log.h"

using namespace Qt::StringLiterals;
using namespace RecordKeys;

// Every heartbeat pass asks each lamp for its version, so a multizone lamp is asked for
// its zones once per pass: all zones once its first zone report has set "zonecount".
void EngineRoom::addVendorProductVersionToLampWithID(quint32 vendor, quint32 product, quint32 version,
                                                     const QString &lampID)
{
    auto lamp = getRespondingLampWithID(lampID);
    if (!lamp) {
        logLine(LogLevel::Error, u"don't have responding lamp id %1"_s.arg(lampID));
        return;
    }
    // The lookups may read the catalogue file: outside the lock.
    const std::optional<QString> productName = m_catalogue.productDescriptionFromProductID(product);
    const LampCapabilities capabilities = m_catalogue.lampCapabilitiesFromProductID(product);
    const bool multizone = m_catalogue.productIDHasMultizone(product);
    {
        std::lock_guard lock(m_registryMutex);
        if (productName)
            lamp->insert(productKey, *productName);
        lamp->insert(vendorKey, ProductCatalogue::vendorDescriptionFromVendorID(vendor));
        lamp->insert(versionKey, QString::number(static_cast<qint32>(version)));
        lamp->insert(lampCapabilitiesKey, capabilities.toInt());
    }
    if (multizone)
        sendGetColorZonesToLamp(*lamp);
}
