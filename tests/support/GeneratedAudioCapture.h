#pragma once

#include "platform/AudioCapture.h"

#include <QByteArray>
#include <QIODevice>

#include <cmath>
#include <memory>
#include <numbers>

// A capture that delivers what the test pushes, as an audio input would; or, made
// without an input, answers null on start. Counts its starts and stops.
class GeneratedAudioCapture final : public AudioCapture
{
public:
    // Bytes pushed in are read out once; each push is one readyRead.
    class Device final : public QIODevice
    {
    public:
        Device() { open(QIODevice::ReadOnly); }
        void push(const QByteArray &bytes)
        {
            m_pending += bytes;
            Q_EMIT readyRead();
        }
        bool isSequential() const override { return true; }
        qint64 bytesAvailable() const override { return m_pending.size() + QIODevice::bytesAvailable(); }

    protected:
        qint64 readData(char *data, qint64 maxSize) override
        {
            const qint64 n = std::min<qint64>(maxSize, m_pending.size());
            std::copy_n(m_pending.constData(), n, data);
            m_pending.remove(0, n);
            return n;
        }
        qint64 writeData(const char *, qint64) override { return -1; }

    private:
        QByteArray m_pending;
    };

    explicit GeneratedAudioCapture(QAudioFormat format, bool hasInput = true)
        : m_format(format)
        , m_hasInput(hasInput)
    {
    }

    QIODevice *start() override
    {
        ++starts;
        if (!m_hasInput)
            return nullptr;
        m_device = std::make_unique<Device>();
        return m_device.get();
    }
    void stop() override
    {
        ++stops;
        m_device.reset();
    }
    QAudioFormat format() const override { return m_format; }

    // Null while not started.
    Device *device() const { return m_device.get(); }

    int starts = 0;
    int stops = 0;

private:
    QAudioFormat m_format;
    bool m_hasInput;
    std::unique_ptr<Device> m_device;
};

inline QAudioFormat audioFormat(int rate, int channels, QAudioFormat::SampleFormat sampleFormat)
{
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(channels);
    format.setSampleFormat(sampleFormat);
    return format;
}

// `frames` frames of a sine of `amplitude` (of full scale) at 440 Hz, the same on
// every channel, as 16-bit samples.
inline QByteArray sineInt16(const QAudioFormat &format, qint64 frames, double amplitude)
{
    QByteArray bytes;
    bytes.reserve(frames * format.bytesPerFrame());
    for (qint64 i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / format.sampleRate();
        const auto sample = static_cast<qint16>(std::lround(amplitude * 32767.0 * std::sin(2 * std::numbers::pi * 440.0 * t)));
        for (int c = 0; c < format.channelCount(); ++c)
            bytes.append(reinterpret_cast<const char *>(&sample), sizeof sample);
    }
    return bytes;
}
