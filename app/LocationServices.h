#pragma once

#include <QObject>

#include <functional>

class QGeoPositionInfoSource;

// Location services, started only when a schedule follows sunrise and sunset. At
// launch startIfRequired() asks the "requires location" hook (false until schedules
// say otherwise); turnOnLocationManagerIfNecessary() makes the position source once
// and starts its updates. The source maker is a hook so that tests never reach the
// desktop's location service; by default it is Qt's default position source.
class LocationServices final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocationServices)

public:
    using RequiresLocation = std::function<bool()>;
    // Makes a source parented to the given object, or none.
    using SourceMaker = std::function<QGeoPositionInfoSource *(QObject *parent)>;

    explicit LocationServices(QObject *parent = nullptr);
    ~LocationServices() override;

    void setRequiresLocation(RequiresLocation requiresLocation);
    void setSourceMaker(SourceMaker maker);

    // At launch: turns location services on when the hook says a schedule needs them.
    void startIfRequired();
    // Makes and starts the source when there is none yet; otherwise does nothing.
    void turnOnLocationManagerIfNecessary();

    QGeoPositionInfoSource *source() const { return m_source; }

Q_SIGNALS:
    // The source was made and started; the schedules take their positions from
    // source().
    void sourceStarted();

private:
    RequiresLocation m_requiresLocation;
    SourceMaker m_makeSource;
    QGeoPositionInfoSource *m_source = nullptr;
};
