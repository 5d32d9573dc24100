/*
 * Shows the stored position, today's sunrise and sunset and the state of the last fetch, and
 * passes on a position typed by hand. The labels and fields are filled once during construction
 * and afterwards follow two signals: the settings' valueChanged for position and times, and the
 * keeper's sunTimesFetchFinished for failures. The box writes no settings itself; an entered
 * position goes to the keeper, and the fields are refreshed from whatever is stored.
 */
#include "schedules/LocationBox.h"

#include "foundation/UserDefaults.h"
#include "schedules/ScheduleClock.h"
#include "schedules/SunTimes.h"
#include "schedules/SunTimesKeeper.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace SunTimes;

namespace {

// Makes a field for degrees from -limit to limit. It has no parent yet; the form layout gives it
// one when the row is added.
QDoubleSpinBox *coordinateField(double limit, const QString &name)
{
    auto *field = new QDoubleSpinBox;
    field->setObjectName(name);
    field->setRange(-limit, limit);
    field->setDecimals(6);
    field->setSingleStep(0.1);
    field->setSuffix(u"°"_s);
    return field;
}

} // namespace

LocationBox::LocationBox(SunTimesKeeper &sunTimes, UserDefaults &defaults, QWidget *parent)
    : QGroupBox(u"Location"_s, parent)
    , m_sunTimes(sunTimes)
    , m_defaults(defaults)
    , m_latitude(coordinateField(90.0, u"latitude"_s))
    , m_longitude(coordinateField(180.0, u"longitude"_s))
    , m_use(new QPushButton(u"Use This Location"_s))
    , m_times(new QLabel)
    , m_fetchStatus(new QLabel)
{
    auto *note = new QLabel(u"Schedules that follow sunrise and sunset need your position. Where location "
                            "services give none, enter it here (north and east positive)."_s);
    note->setWordWrap(true);
    m_times->setTextFormat(Qt::PlainText);
    // The failure's reason is shown letter for letter, even if it contains something that looks
    // like markup.
    m_fetchStatus->setTextFormat(Qt::PlainText);
    m_fetchStatus->setWordWrap(true);
    m_fetchStatus->setObjectName(u"sunTimesFetchStatus"_s);
    auto *form = new QFormLayout(this);
    form->addRow(note);
    form->addRow(u"Latitude:"_s, m_latitude);
    form->addRow(u"Longitude:"_s, m_longitude);
    form->addRow(m_use);
    form->addRow(m_times);
    form->addRow(m_fetchStatus);

    showStoredValue(LatitudeKey);
    showStoredValue(LongitudeKey);
    showTimes();
    // This has to follow the addRow() calls: setVisible(true) on a label that has no parent yet
    // would open it as a window of its own.
    showFetchStatus();
    connect(m_use, &QPushButton::clicked, this, &LocationBox::useEnteredLocation);
    connect(&m_sunTimes, &SunTimesKeeper::sunTimesFetchFinished, this, &LocationBox::showFetchStatus);
    connect(&m_defaults, &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == LatitudeKey || key == LongitudeKey)
            showStoredValue(key);
        else if (key == SunriseKey || key == SunsetKey)
            showTimes();
    });
}

LocationBox::~LocationBox() = default;

void LocationBox::showStoredValue(const QString &key)
{
    // A key other than the latitude's is taken for the longitude's, so callers must pass one of
    // these two.
    QDoubleSpinBox *field = key == LatitudeKey ? m_latitude : m_longitude;
    // The spin box clamps to its range and rounds to six decimals, so a stored latitude of 95
    // would show as 90.
    field->setValue(m_defaults.doubleForKey(key));
}

void LocationBox::showTimes()
{
    const QString sunrise = m_defaults.stringForKey(SunriseKey);
    const QString sunset = m_defaults.stringForKey(SunsetKey);
    if (sunrise.isEmpty() && sunset.isEmpty())
        m_times->setText(u"No sunrise and sunset times are known yet."_s);
    else
        m_times->setText(u"Today: sunrise %1, sunset %2"_s.arg(sunrise, sunset));
}

void LocationBox::showFetchStatus()
{
    const std::optional<SunTimesKeeper::SunTimesFailure> &failure = m_sunTimes.sunTimesFailure();
    m_fetchStatus->setVisible(failure.has_value());
    if (!failure) {
        m_fetchStatus->clear();
        return;
    }
    // To the nearest minute.
    const auto shown = [this](const QDateTime &at) {
        // The format cuts the seconds off, so half a minute is added first: 12:34:40 becomes
        // 12:35:10 and shows as 12:35, while 12:34:20 becomes 12:34:50 and stays 12:34.
        return at.addSecs(30).toTimeZone(m_sunTimes.clock().timeZone()).toString(u"HH:mm"_s);
    };
    // Both texts go into one arg() call, so a "%1" or "%2" within the reason is not taken for a
    // placeholder.
    QString text = u"The sunrise and sunset times could not be fetched at %1: %2."_s.arg(shown(failure->at),
                                                                                          failure->reason);
    // Without a retry time, waiting will not help, so the text points to the fields above instead.
    if (failure->retryAt)
        text += u" Glowmere tries again at %1."_s.arg(shown(*failure->retryAt));
    else
        text += u" Enter your latitude and longitude above and choose Use This Location."_s;
    m_fetchStatus->setText(text);
}

void LocationBox::useEnteredLocation()
{
    m_sunTimes.setManualLocation(m_latitude->value(), m_longitude->value());
}
