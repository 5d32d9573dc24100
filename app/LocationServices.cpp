/*
 * Decides at launch, or on later demand, whether to create a position source, and announces it
 * once its updates have been started. Both the decision and the making of the source are
 * replaceable functions, which have to be set before the first start to have effect on it.
 */
#include "app/LocationServices.h"

#include "foundation/Log.h"

#include <QGeoPositionInfoSource>
#include <QGuiApplication>
#include <QVariantMap>

#include <utility>

using namespace Qt::StringLiterals;

LocationServices::LocationServices(QObject *parent)
    : QObject(parent)
    , m_requiresLocation([] { return false; })
    , m_makeSource([](QObject *owner) {
        // GeoClue answers an application that names its desktop file; some Qt versions
        // would name the application instead.
        QVariantMap parameters;
        QString desktopId = QGuiApplication::desktopFileName();
        if (desktopId.isEmpty())
            desktopId = QCoreApplication::applicationName();
        parameters.insert(u"desktopId"_s, desktopId);
        return QGeoPositionInfoSource::createDefaultSource(parameters, owner);
    })
{
}

LocationServices::~LocationServices() = default;

void LocationServices::setRequiresLocation(RequiresLocation requiresLocation)
{
    m_requiresLocation = std::move(requiresLocation);
}

void LocationServices::setSourceMaker(SourceMaker maker)
{
    m_makeSource = std::move(maker);
}

void LocationServices::startIfRequired()
{
    if (m_requiresLocation && m_requiresLocation())
        turnOnLocationManagerIfNecessary();
}

void LocationServices::turnOnLocationManagerIfNecessary()
{
    if (m_source)
        return;
    logLine(LogLevel::Ordinary, u"turning on CoreLocation"_s);
    // A maker that gives nothing leaves the pointer null, so the next call tries again.
    m_source = m_makeSource ? m_makeSource(this) : nullptr;
    if (!m_source) {
        logLine(LogLevel::Ordinary, u"tried to turn on CoreLocation but still have no Location Manager"_s);
        return;
    }
    m_source->startUpdates();
    // Emitted last, because listeners fetch the source through source() and must find it stored.
    Q_EMIT sourceStarted();
}
