#pragma once

#include "platform/AudioCapture.h"
#include "platform/SoundLevelMeter.h"

#include <QIODevice>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

// The sound listener: while it listens it reports the level of the default audio
// input (decibels below full scale, −50 to 0) ten times a second, and signals a sound
// trigger each time the level rises to the trigger level after having been below it.
// Without an input it listens to nothing and reports nothing. Main thread only.
class MicListener final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MicListener)

public:
    static constexpr double kDefaultTriggerDecibels = -10.0;

    // Without a capture, the default audio input.
    explicit MicListener(std::unique_ptr<AudioCapture> capture = {}, QObject *parent = nullptr);
    ~MicListener() override;

    // Starting while listening, or stopping while not, changes nothing.
    void start();
    void stop();
    bool isListening() const { return m_listening; }
    // Whether an input delivers samples (false while not listening, or without one).
    bool hasInput() const { return m_device != nullptr; }

    void setTriggerLevel(double decibels) { m_triggerDecibels = decibels; }
    double triggerLevel() const { return m_triggerDecibels; }

Q_SIGNALS:
    void ambientSoundIs(double decibels);
    void soundTriggered();

private:
    void readAvailable();
    void report(double decibels);

    std::unique_ptr<AudioCapture> m_capture;
    std::optional<SoundLevelMeter> m_meter;
    QPointer<QIODevice> m_device;
    bool m_listening = false;
    bool m_armed = true;
    double m_triggerDecibels = kDefaultTriggerDecibels;
};
