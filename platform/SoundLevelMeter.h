#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QList>

// Turns a stream of PCM bytes into sound levels: one level per 100 ms of audio, the
// RMS of every sample of every channel in that stretch, in decibels below full scale.
// Quieter than −50 dB (silence included) reads as −50, the bottom of the level scale.
// Bytes may arrive in pieces of any size; a frame split across pieces is kept until it
// is whole. A format it cannot read (no channels, no rate, unknown sample type) makes
// it report nothing.
class SoundLevelMeter final
{
public:
    static constexpr double kFloorDecibels = -50.0;
    static constexpr qint64 kWindowMicroseconds = 100'000;

    explicit SoundLevelMeter(const QAudioFormat &format);

    static bool canRead(const QAudioFormat &format);
    bool isUsable() const { return m_framesPerWindow > 0; }

    // The levels of the windows that `bytes` completes, oldest first.
    QList<double> take(const QByteArray &bytes);
    // Forgets a partial frame and the part of a window taken so far.
    void reset();

private:
    QAudioFormat m_format;
    qint64 m_framesPerWindow = 0;
    QByteArray m_partialFrame;
    qint64 m_framesInWindow = 0;
    double m_sumOfSquares = 0.0;
};
