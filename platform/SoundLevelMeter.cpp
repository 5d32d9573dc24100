/*
 * Sums the squares of normalized samples over fixed windows and converts the RMS of each full
 * window to decibels. take() carries an incomplete frame and an unfinished window over to its next
 * call, so the levels do not depend on how the stream is cut. For an unreadable format the window
 * length stays 0, and take() returns nothing.
 */
#include "platform/SoundLevelMeter.h"

#include <algorithm>
#include <cmath>

SoundLevelMeter::SoundLevelMeter(const QAudioFormat &format)
    : m_format(format)
{
    // At 48000 Hz a window holds 4800 frames; the minimum of 1 keeps a readable format usable.
    if (canRead(format))
        m_framesPerWindow = std::max<qint64>(1, format.framesForDuration(kWindowMicroseconds));
}

bool SoundLevelMeter::canRead(const QAudioFormat &format)
{
    return format.isValid() && format.sampleFormat() != QAudioFormat::Unknown && format.channelCount() > 0 &&
           format.bytesPerSample() > 0;
}

void SoundLevelMeter::reset()
{
    m_partialFrame.clear();
    m_framesInWindow = 0;
    m_sumOfSquares = 0.0;
}

QList<double> SoundLevelMeter::take(const QByteArray &bytes)
{
    QList<double> levels;
    if (!isUsable() || bytes.isEmpty())
        return levels;
    const qsizetype frameBytes = m_format.bytesPerFrame();
    const qsizetype sampleBytes = m_format.bytesPerSample();
    const int channels = m_format.channelCount();

    const QByteArray data = m_partialFrame.isEmpty() ? bytes : m_partialFrame + bytes;
    // With 4-byte frames, 10 bytes give 8 whole ones and leave 2 for the next call.
    const qsizetype whole = data.size() - data.size() % frameBytes;
    for (qsizetype frame = 0; frame < whole; frame += frameBytes) {
        for (int channel = 0; channel < channels; ++channel) {
            const double value = m_format.normalizedSampleValue(data.constData() + frame + channel * sampleBytes);
            // A float stream may carry anything; what is not a number counts as silence.
            if (std::isfinite(value))
                m_sumOfSquares += std::min(value * value, 1.0);
        }
        if (++m_framesInWindow == m_framesPerWindow) {
            const double rms = std::sqrt(m_sumOfSquares / static_cast<double>(m_framesPerWindow * channels));
            // The logarithm of 0 is minus infinity, so silence takes the floor; an RMS of 0.1
            // gives −20.
            const double decibels = rms > 0.0 ? 20.0 * std::log10(rms) : kFloorDecibels;
            m_framesInWindow = 0;
            m_sumOfSquares = 0.0;
            levels.append(std::max(decibels, kFloorDecibels));
        }
    }
    m_partialFrame = data.sliced(whole);
    return levels;
}
