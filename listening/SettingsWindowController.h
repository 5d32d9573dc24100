#pragma once

#include <QWidget>

class LevelIndicator;
class QSlider;

// The level window: the sound and light levels that the sound listener reports, and
// the two sliders that set the marks at which those levels count as high. Sound levels
// are decibels from −50 to +10, shown 0 to 10; light levels run from 0 to 1, shown 0 to
// 7. Without reports the indicators keep their last values. Main thread only.
class SettingsWindowController final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsWindowController)

public:
    static constexpr int kLightSensitivitySteps = 100;

    explicit SettingsWindowController(QWidget *parent = nullptr);
    ~SettingsWindowController() override;

    LevelIndicator *soundIndicator() const { return m_soundIndicator; }
    LevelIndicator *sightIndicator() const { return m_sightIndicator; }
    // Light sensitivity, 0 to 1 in hundredths.
    QSlider *slSensitivity() const { return m_slSensitivity; }
    // Sound sensitivity in decibels, −50 to +10.
    QSlider *slSoundSensitivity() const { return m_slSoundSensitivity; }
    double lightSensitivity() const;

    // A new light level; 0 means no reading, and greys the light indicator.
    void ambientLightIs(double level);
    void ambientSoundIs(double decibels);
    // The sound sensitivity slider's action; any other sender changes nothing.
    void handleControl(const QObject *sender);
    // The light sensitivity slider's action.
    void AdjustLightLevel();

    // The sound indicator's reading of a level in decibels.
    static double soundScale(double decibels) { return (decibels + 50.0) / 60.0 * 10.0; }
    static constexpr double kLightScale = 7.0;

Q_SIGNALS:
    // The sound sensitivity slider moved to `decibels`.
    void soundSensitivityChanged(double decibels);

private:
    LevelIndicator *m_soundIndicator;
    LevelIndicator *m_sightIndicator;
    QSlider *m_slSensitivity;
    QSlider *m_slSoundSensitivity;
};
