/*
 * Feeds captured audio to a level meter and turns each level into signals. start() opens the
 * capture, checks its format, builds the meter and only then connects readyRead; readAvailable()
 * passes the bytes through the meter, and report() emits the level and, on a rise, the trigger.
 * stop() undoes this and may be called by a receiver in the middle of a batch.
 */
#include "platform/MicListener.h"

#include "foundation/Log.h"
#include "platform/DefaultAudioCapture.h"

#include <QIODevice>

using namespace Qt::StringLiterals;

MicListener::MicListener(std::unique_ptr<AudioCapture> capture, QObject *parent)
    : QObject(parent)
    , m_capture(capture ? std::move(capture) : std::make_unique<DefaultAudioCapture>())
{
}

MicListener::~MicListener() { stop(); }

void MicListener::start()
{
    if (m_listening)
        return;
    // Set before the input is opened, so the listener counts as listening even when there is no
    // input: a new attempt needs stop() first.
    m_listening = true;
    // Armed from the start, so a first level already at the trigger level fires.
    m_armed = true;
    QIODevice *device = m_capture->start();
    if (!device) {
        logLine(LogLevel::Error, u"listening: there is no sound input; no levels will be reported"_s);
        return;
    }
    const QAudioFormat format = m_capture->format();
    if (!SoundLevelMeter::canRead(format)) {
        logLine(LogLevel::Error, u"listening: the sound input's format cannot be read (%1 channels, %2 Hz, "
                                 u"sample type %3); no levels will be reported"_s
                                     .arg(format.channelCount())
                                     .arg(format.sampleRate())
                                     .arg(static_cast<int>(format.sampleFormat())));
        m_capture->stop();
        return;
    }
    m_meter.emplace(format);
    m_device = device;
    connect(device, &QIODevice::readyRead, this, &MicListener::readAvailable);
    logLine(LogLevel::Ordinary, u"listening started"_s);
}

void MicListener::stop()
{
    if (!m_listening)
        return;
    m_listening = false;
    if (m_device)
        disconnect(m_device, nullptr, this, nullptr);
    m_device = nullptr;
    m_meter.reset();
    m_capture->stop();
    logLine(LogLevel::Ordinary, u"listening stopped"_s);
}

void MicListener::readAvailable()
{
    if (!m_device || !m_meter)
        return;
    // A receiver of a report may stop the listener: the levels are taken first.
    const QList<double> levels = m_meter->take(m_device->readAll());
    for (const double decibels : levels) {
        if (!m_listening)
            return;
        report(decibels);
    }
}

void MicListener::report(double decibels)
{
    Q_EMIT ambientSoundIs(decibels);
    // With a trigger level of −10, the levels −20, −8, −5, −12, −9 fire at −8 and −9: −5 finds the
    // trigger disarmed, and −12 arms it again.
    if (decibels < m_triggerDecibels) {
        m_armed = true;
    } else if (m_armed) {
        m_armed = false;
        Q_EMIT soundTriggered();
    }
}
