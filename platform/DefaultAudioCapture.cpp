/*
 * Runs one capture at a time from the default input: start() first ends an earlier one. The source
 * owns the device that start() answers, so that pointer must not be used after stop().
 */
#include "platform/DefaultAudioCapture.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QMediaDevices>

DefaultAudioCapture::DefaultAudioCapture() = default;

DefaultAudioCapture::~DefaultAudioCapture() { stop(); }

QIODevice *DefaultAudioCapture::start()
{
    stop();
    const QAudioDevice input = QMediaDevices::defaultAudioInput();
    if (input.isNull())
        return nullptr;
    m_format = input.preferredFormat();
    m_source = std::make_unique<QAudioSource>(input, m_format);
    QIODevice *device = m_source->start();
    if (!device)
        m_source.reset();
    return device;
}

void DefaultAudioCapture::stop()
{
    if (m_source) {
        m_source->stop();
        m_source.reset();
    }
}
