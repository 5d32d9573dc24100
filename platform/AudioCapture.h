#pragma once

#include <QAudioFormat>

class QIODevice;

// Where the sound listener's samples come from: the default audio input, or a
// generated signal in tests.
class AudioCapture
{
public:
    virtual ~AudioCapture() = default;

    // Starts capturing and answers the device that delivers the bytes (readyRead), in
    // format(); null when there is no input to capture from. The device stays the
    // capture's.
    virtual QIODevice *start() = 0;
    virtual void stop() = 0;
    virtual QAudioFormat format() const = 0;
};
