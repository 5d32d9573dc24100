// The sound listener: levels from a generated signal through the capture interface,
// the sound trigger, start and stop, hostile streams, and the default audio input.
#include "platform/MicListener.h"
#include "platform/SoundLevelMeter.h"
#include "tests/support/GeneratedAudioCapture.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cmath>
#include <limits>

namespace {

// The format most cases share. A tenth of a second is 4800 frames here, so 9600 bytes of mono
// 16-bit sound make one level.
const QAudioFormat kMono48k = audioFormat(48000, 1, QAudioFormat::Int16);

// A listener fed by a generated input, with everything it reports recorded in order. The listener
// owns the capture, so the raw pointer beside it holds only as long as the listener does. The
// connected lambdas keep this object's address, so it must stay where it was built.
struct Listening {
    explicit Listening(QAudioFormat format = kMono48k, bool hasInput = true)
    {
        auto owned = std::make_unique<GeneratedAudioCapture>(format, hasInput);
        // Taken before the move below empties the owning pointer; afterwards there is no other way
        // to reach the capture.
        capture = owned.get();
        listener = std::make_unique<MicListener>(std::move(owned));
        QObject::connect(listener.get(), &MicListener::ambientSoundIs, listener.get(),
                         [this](double decibels) { levels.append(decibels); });
        QObject::connect(listener.get(), &MicListener::soundTriggered, listener.get(), [this] { ++triggers; });
    }
    // Needs a started listener with a usable input: the capture has no device once stopped, and
    // the pointer is not checked here.
    void push(const QByteArray &bytes) { capture->device()->push(bytes); }

    GeneratedAudioCapture *capture;
    std::unique_ptr<MicListener> listener;
    QList<double> levels;
    int triggers = 0;
};

// The expected levels are 20·log10(amplitude) − 3.01. An amplitude of 0.5 gives −6.02 − 3.01 =
// −9.03, and 0.1 gives −20 − 3.01 = −23.01. At 0.001 the sum is about −63, which is raised to the
// floor of −50.
TEST(SoundLevelMeter, LevelOfEachTenthOfASecond)
{
    struct Case {
        const char *what;
        QAudioFormat format;
        double amplitude;
        double decibels;
    };
    // A sine's RMS is its amplitude over √2: 3.01 dB below its peak.
    const Case cases[] = {
        {"full-scale sine", kMono48k, 1.0, -3.01},
        {"half-scale sine", kMono48k, 0.5, -9.03},
        {"stereo, every channel counted", audioFormat(44100, 2, QAudioFormat::Int16), 0.1, -23.01},
        {"silence reads as the floor", kMono48k, 0.0, -50.0},
        {"quieter than the floor reads as the floor", kMono48k, 0.001, -50.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SoundLevelMeter meter(c.format);
        const qint64 window = c.format.framesForDuration(SoundLevelMeter::kWindowMicroseconds);
        // Two windows in a single call must give two separate levels, and the second must not be
        // coloured by the first.
        const QList<double> levels = meter.take(sineInt16(c.format, 2 * window, c.amplitude));
        ASSERT_EQ(levels.size(), 2);
        // 44.1 kHz holds no whole number of 440 Hz periods in a window.
        EXPECT_NEAR(levels[0], c.decibels, 0.05);
        EXPECT_NEAR(levels[1], c.decibels, 0.05);
    }
}

// A stereo 16-bit frame has 4 bytes, so pieces of 3 bytes cut through both frames and samples. The
// meter has to carry the odd bytes over to the next call; dropping them would shift every later
// sample and change the level.
TEST(SoundLevelMeter, FramesSplitAcrossPiecesAreKeptUntilWhole)
{
    const QAudioFormat stereo = audioFormat(8000, 2, QAudioFormat::Int16);
    const QByteArray bytes = sineInt16(stereo, stereo.framesForDuration(SoundLevelMeter::kWindowMicroseconds), 0.5);
    SoundLevelMeter whole(stereo);
    const QList<double> expected = whole.take(bytes);
    ASSERT_EQ(expected.size(), 1);

    SoundLevelMeter pieces(stereo);
    QList<double> levels;
    // The last piece may be shorter than 3 bytes, since mid() stops at the end of the array.
    for (qsizetype at = 0; at < bytes.size(); at += 3)
        levels += pieces.take(bytes.mid(at, 3));
    ASSERT_EQ(levels.size(), 1);
    EXPECT_DOUBLE_EQ(levels[0], expected[0]);
}

TEST(SoundLevelMeter, HostileStreamsNeverLeaveTheScale)
{
    const QAudioFormat formats[] = {
        audioFormat(48000, 1, QAudioFormat::UInt8), audioFormat(48000, 2, QAudioFormat::Int16),
        audioFormat(22050, 3, QAudioFormat::Int32), audioFormat(8000, 1, QAudioFormat::Float)};
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    QRandomGenerator random(29);
    for (const QAudioFormat &format : formats) {
        SoundLevelMeter meter(format);
        for (int round = 0; round < 200; ++round) {
            // Lengths run from 0 to 2999 bytes, so empty input and broken frames both occur, and
            // one meter carries its remainder through all 200 rounds.
            QByteArray noise(random.bounded(0, 3000), Qt::Uninitialized);
            for (char &byte : noise)
                byte = static_cast<char>(random.bounded(256));
            for (const double level : meter.take(noise)) {
                ASSERT_TRUE(std::isfinite(level));
                ASSERT_GE(level, SoundLevelMeter::kFloorDecibels);
                ASSERT_LE(level, 0.0);
            }
        }
    }
    // Floats that are not numbers, or far beyond full scale.
    const QAudioFormat floats = audioFormat(10, 1, QAudioFormat::Float);
    QByteArray samples;
    for (const float f : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f})
        samples.append(reinterpret_cast<const char *>(&f), sizeof f);
    // With one frame to a window each sample gets its own level. NaN and infinity count as silence
    // and read as the floor, while 1e30 is held to full scale and reads as 0 dB.
    const QList<double> levels = SoundLevelMeter(floats).take(samples);
    ASSERT_EQ(levels.size(), 3); // a window of one frame at 10 Hz
    EXPECT_EQ(levels[0], SoundLevelMeter::kFloorDecibels);
    EXPECT_EQ(levels[1], SoundLevelMeter::kFloorDecibels);
    EXPECT_EQ(levels[2], 0.0);
}

TEST(SoundLevelMeter, UnreadableFormatsReportNothing)
{
    // No channels, no sample rate, no sample type, and a format with nothing set.
    for (const QAudioFormat &format : {audioFormat(48000, 0, QAudioFormat::Int16),
                                       audioFormat(0, 1, QAudioFormat::Int16),
                                       audioFormat(48000, 1, QAudioFormat::Unknown), QAudioFormat()}) {
        SoundLevelMeter meter(format);
        EXPECT_FALSE(meter.isUsable());
        // Enough bytes for ten windows of 48 kHz mono 16-bit sound, so an empty result comes from
        // the format and not from too little input.
        EXPECT_TRUE(meter.take(QByteArray(100000, '\x7f')).isEmpty());
    }
}

TEST(MicListener, ReportsLevelsOnlyWhileListening)
{
    Listening l;
    const qint64 window = kMono48k.framesForDuration(SoundLevelMeter::kWindowMicroseconds);
    l.listener->start();
    l.listener->start(); // a second start changes nothing
    EXPECT_EQ(l.capture->starts, 1);
    ASSERT_TRUE(l.listener->hasInput());
    // One and a half windows complete only the first level. The half left over waits in the meter
    // and makes the second level with the next push.
    l.push(sineInt16(kMono48k, window * 3 / 2, 0.5));
    l.push(sineInt16(kMono48k, window / 2, 0.5));
    ASSERT_EQ(l.levels.size(), 2);
    EXPECT_NEAR(l.levels[1], -9.03, 0.05);

    l.listener->stop();
    EXPECT_EQ(l.capture->stops, 1);
    EXPECT_FALSE(l.listener->isListening());
    EXPECT_EQ(l.capture->device(), nullptr);
    // Stopping twice is allowed, and the second call does not reach the capture.
    l.listener->stop();
    EXPECT_EQ(l.capture->stops, 1);
}

// The trigger works on the rising edge: it fires when the level reaches the trigger level and is
// armed again by a quieter window. The expected counts are running totals, not counts for each
// push.
TEST(MicListener, TriggersOnceEachTimeTheLevelRisesToTheTriggerLevel)
{
    Listening l;
    l.listener->setTriggerLevel(-20.0);
    l.listener->start();
    const qint64 window = kMono48k.framesForDuration(SoundLevelMeter::kWindowMicroseconds);
    const auto tenths = [&](double amplitude, int count) { l.push(sineInt16(kMono48k, window * count, amplitude)); };
    tenths(0.5, 3);  // -9 dB, loud for three tenths: one trigger
    EXPECT_EQ(l.triggers, 1);
    tenths(0.01, 1); // -43 dB: quiet again
    tenths(0.5, 1);
    EXPECT_EQ(l.triggers, 2);
    // The last window was loud, so without re-arming at the start the next loud one would not
    // count as a rise.
    l.listener->stop();
    l.listener->start(); // a new start is armed afresh
    tenths(0.5, 1);
    EXPECT_EQ(l.triggers, 3);
}

TEST(MicListener, AReceiverMayStopTheListenerMidStream)
{
    Listening l;
    // Slots run in the order they were connected, so the fixture records the level before this one
    // stops the listener.
    QObject::connect(l.listener.get(), &MicListener::ambientSoundIs, l.listener.get(),
                     [&l] { l.listener->stop(); });
    l.listener->start();
    const qint64 window = kMono48k.framesForDuration(SoundLevelMeter::kWindowMicroseconds);
    // The stop comes from inside this push, during the first of five windows. The other four must
    // be dropped, although their bytes were already handed over.
    l.capture->device()->push(sineInt16(kMono48k, window * 5, 0.5));
    EXPECT_EQ(l.levels.size(), 1);
    EXPECT_FALSE(l.listener->isListening());
}

TEST(MicListener, WithoutAnInputOrAReadableFormatItReportsNothing)
{
    Listening none(kMono48k, false);
    none.listener->start();
    // Listening only says that a start is in force; whether sound can arrive is answered by
    // hasInput().
    EXPECT_TRUE(none.listener->isListening());
    EXPECT_FALSE(none.listener->hasInput());
    none.listener->stop();
    EXPECT_EQ(none.capture->starts, 1);

    Listening unreadable(audioFormat(48000, 1, QAudioFormat::Unknown));
    unreadable.listener->start();
    EXPECT_FALSE(unreadable.listener->hasInput());
    // The test never calls stop() here: start() itself gives the input back when the meter cannot
    // read its format.
    EXPECT_EQ(unreadable.capture->stops, 1);
    EXPECT_TRUE(unreadable.levels.isEmpty());
}

// The machine's own default input, when it has one; test machines mostly have none.
TEST(MicListener, TheDefaultInputStartsAndStops)
{
    MicListener listener;
    int reports = 0;
    QObject::connect(&listener, &MicListener::ambientSoundIs, &listener, [&reports] { ++reports; });
    listener.start();
    EXPECT_TRUE(listener.isListening());
    // Read while still listening, because the answer describes the current start.
    const bool hasInput = listener.hasInput();
    listener.stop();
    EXPECT_FALSE(listener.isListening());
    if (!hasInput) {
        // With a real input the number of reports depends on timing, so it is checked only when
        // there is none.
        EXPECT_EQ(reports, 0);
    }
}

} // namespace
