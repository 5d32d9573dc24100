/*
 * Shows two level readings beside two sliders and keeps each indicator's marks in step with its
 * slider. Slider changes go through handleControl for sound and AdjustLightLevel for light, which
 * convert the slider's value to the indicator's scale. Readings arrive through ambientSoundIs and
 * ambientLightIs on those same scales, so a reading and its mark compare directly. The sound side
 * also emits its new value, while light sensitivity has to be read through lightSensitivity().
 */
#include "listening/SettingsWindowController.h"

#include "foundation/Log.h"
#include "listening/LevelIndicator.h"
#include "platform/MicListener.h"

#include <QFormLayout>
#include <QSlider>

using namespace Qt::StringLiterals;

SettingsWindowController::SettingsWindowController(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_soundIndicator(new LevelIndicator(0.0, 10.0, this))
    , m_sightIndicator(new LevelIndicator(0.0, kLightScale, this))
    , m_slSensitivity(new QSlider(Qt::Horizontal, this))
    , m_slSoundSensitivity(new QSlider(Qt::Horizontal, this))
{
    setObjectName(u"levelWindow"_s);
    setWindowTitle(u"Levels"_s);
    m_soundIndicator->setObjectName(u"soundIndicator"_s);
    m_sightIndicator->setObjectName(u"sightIndicator"_s);
    m_slSensitivity->setObjectName(u"slSensitivity"_s);
    m_slSoundSensitivity->setObjectName(u"slSoundSensitivity"_s);
    m_slSensitivity->setRange(0, kLightSensitivitySteps);
    m_slSensitivity->setValue(kLightSensitivitySteps / 2);
    m_slSoundSensitivity->setRange(-50, 10);
    // The slider holds whole decibels, so a fraction in the default is dropped toward zero.
    m_slSoundSensitivity->setValue(static_cast<int>(MicListener::kDefaultTriggerDecibels));

    auto *form = new QFormLayout(this);
    form->addRow(u"Sound"_s, m_soundIndicator);
    form->addRow(u"Sound sensitivity"_s, m_slSoundSensitivity);
    form->addRow(u"Light"_s, m_sightIndicator);
    form->addRow(u"Light sensitivity"_s, m_slSensitivity);

    connect(m_slSoundSensitivity, &QSlider::valueChanged, this, [this] { handleControl(m_slSoundSensitivity); });
    connect(m_slSensitivity, &QSlider::valueChanged, this, &SettingsWindowController::AdjustLightLevel);
    // The sliders got their values before the connections existed, so the first marks are set by
    // hand. The signal emitted here comes before a caller can connect to it.
    handleControl(m_slSoundSensitivity);
    AdjustLightLevel();
}

SettingsWindowController::~SettingsWindowController() = default;

double SettingsWindowController::lightSensitivity() const
{
    // Without the cast the integer division would give 0 for every position below the last.
    return static_cast<double>(m_slSensitivity->value()) / kLightSensitivitySteps;
}

void SettingsWindowController::ambientLightIs(double level)
{
    // The comparison is exact, so even a tiny level counts as a reading. A greyed indicator keeps
    // its last value.
    if (level == 0.0) {
        logLine(LogLevel::Packet, u"greying control"_s);
        m_sightIndicator->setEnabled(false);
        m_sightIndicator->update();
        return;
    }
    m_sightIndicator->setEnabled(true);
    logLine(LogLevel::Packet, u"setting segment control to %1"_s.arg(level * kLightScale, 0, 'f', 6));
    AdjustLightLevel();
    m_sightIndicator->setValue(level * kLightScale);
}

void SettingsWindowController::ambientSoundIs(double decibels) { m_soundIndicator->setValue(soundScale(decibels)); }

void SettingsWindowController::handleControl(const QObject *sender)
{
    if (sender != m_slSoundSensitivity)
        return;
    const double decibels = m_slSoundSensitivity->value();
    // At −20 decibels the critical mark is (−20 + 50) / 60 * 10 = 5 and the warning mark 4.5,
    // which is 3 decibels lower.
    const double critical = soundScale(decibels);
    m_soundIndicator->setCriticalValue(critical);
    m_soundIndicator->setWarningValue(critical - 0.5);
    Q_EMIT soundSensitivityChanged(decibels);
}

void SettingsWindowController::AdjustLightLevel()
{
    // With the slider at 50 both marks land on 0.5 * 7 = 3.5.
    const double mark = lightSensitivity() * kLightScale;
    m_sightIndicator->setCriticalValue(mark);
    m_sightIndicator->setWarningValue(mark);
}
