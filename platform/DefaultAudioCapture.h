#pragma once

#include "platform/AudioCapture.h"

#include <memory>

class QAudioSource;

// The desktop's default audio input through Qt Multimedia, in the input's preferred
// format. Where the machine has no input, start() answers null.
class DefaultAudioCapture final : public AudioCapture
{
    Q_DISABLE_COPY_MOVE(DefaultAudioCapture)

public:
    DefaultAudioCapture();
    ~DefaultAudioCapture() override;

    QIODevice *start() override;
    void stop() override;
    QAudioFormat format() const override { return m_format; }

private:
    std::unique_ptr<QAudioSource> m_source;
    QAudioFormat m_format;
};
