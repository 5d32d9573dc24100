#pragma once

#include <QGroupBox>

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class SunTimesKeeper;
class UserDefaults;

// The "Location" settings group: a latitude and longitude to enter by hand on
// computers where location services give no position, and the day's stored sunrise
// and sunset. It shows the stored position, and follows it when location services
// report a new one; "Use This Location" hands the entered one to the sun times' keeper.
// When the last fetch of the times failed, it says why, when, and when it is tried
// again.
class LocationBox final : public QGroupBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocationBox)

public:
    LocationBox(SunTimesKeeper &sunTimes, UserDefaults &defaults, QWidget *parent = nullptr);
    ~LocationBox() override;

    QDoubleSpinBox *latitudeField() const { return m_latitude; }
    QDoubleSpinBox *longitudeField() const { return m_longitude; }
    QPushButton *useButton() const { return m_use; }
    QLabel *timesLabel() const { return m_times; }
    QLabel *fetchStatusLabel() const { return m_fetchStatus; }

private:
    void showStoredValue(const QString &key);
    void showTimes();
    void showFetchStatus();
    void useEnteredLocation();

    SunTimesKeeper &m_sunTimes;
    UserDefaults &m_defaults;
    QDoubleSpinBox *m_latitude;
    QDoubleSpinBox *m_longitude;
    QPushButton *m_use;
    QLabel *m_times;
    QLabel *m_fetchStatus;
};
