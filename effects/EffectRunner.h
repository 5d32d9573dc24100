#pragma once

#include "effects/ColourSlices.h"
#include "effects/EffectRunnerDelegate.h"
#include "effects/RunningEffect.h"
#include "foundation/WeakDelegate.h"

#include <QObject>
#include <QTimer>
#include <QVariant>

#include <optional>

// Plays one effect: cuts its cycle into colour slices and hands one slice per step to
// its delegate, spreading the slices over the cycle, looping or stopping at the end.
// Main thread only.
class EffectRunner final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EffectRunner)

public:
    // Steps are never shorter than this.
    static constexpr float MinimumInterval = 0.1f;
    // Nor are there more slices than this; a longer row would only cost memory.
    static constexpr int MaximumSliceCount = 100000;

    explicit EffectRunner(QObject *parent = nullptr);

    // Starts `effect`, reporting its slice 0 at once; on a running runner, replaces
    // what it plays and starts again at slice 0, the step already due continuing.
    void go(const RunningEffect &effect);
    // Ends playback: the step already scheduled reports nothing.
    void stop();
    bool isRunning() const { return m_running; }

    const RunningEffect &effect() const { return m_effect; }
    const QVariant &userInfo() const { return m_userInfo; }
    void setUserInfo(const QVariant &userInfo) { m_userInfo = userInfo; }
    EffectRunnerDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(WeakDelegate<EffectRunnerDelegate> delegate) { m_delegate = delegate; }
    // The colour before the first node of an effect that plays once.
    const std::optional<WarmthColour> &startingColor() const { return m_startingColor; }
    void setStartingColor(std::optional<WarmthColour> colour) { m_startingColor = std::move(colour); }

    const ColourSlices &slices() const { return m_slices; }
    // The index of the slice reported last.
    int count() const { return m_count; }
    // The step length in seconds.
    float interval() const { return m_interval; }

Q_SIGNALS:
    // Playback has ended: stopped, or at the end of an effect that does not loop.
    void stopped();

private:
    void advance();
    void report();
    void scheduleNextStep();

    RunningEffect m_effect;
    QVariant m_userInfo;
    WeakDelegate<EffectRunnerDelegate> m_delegate;
    std::optional<WarmthColour> m_startingColor;
    ColourSlices m_slices;
    bool m_loops = false;
    int m_count = 0;
    float m_interval = 0.0f;
    bool m_running = false;
    QTimer m_step;
};
