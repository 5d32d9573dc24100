/*
 * Plays an effect as a timed series of colours handed to a delegate. go() works out the number of
 * steps and their interval, has a ColourSliceBuilder cut the cycle into that many slices and
 * reports slice 0. From then on a single-shot timer calls advance(), which re-arms it and reports
 * the next slice, until stop() is called or an effect that does not loop runs out.
 */
#include "effects/EffectRunner.h"

#include "effects/ColourSliceBuilder.h"
#include "foundation/Log.h"

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

QString describeNodes(const EffectNodes &nodes)
{
    QStringList positions;
    for (const EffectNode &node : nodes)
        positions.append(QString::number(node.position));
    return u"("_s + positions.join(u", "_s) + u")"_s;
}

float widthWithinRange(float tw)
{
    return std::isnan(tw) ? 0.0f : std::clamp(tw, 0.0f, 1.0f);
}

} // namespace

EffectRunner::EffectRunner(QObject *parent) : QObject(parent)
{
    m_step.setSingleShot(true);
    m_step.setTimerType(Qt::PreciseTimer);
    connect(&m_step, &QTimer::timeout, this, &EffectRunner::advance);
}

void EffectRunner::go(const RunningEffect &effect)
{
    m_effect = effect;
    const qint64 cycle = std::min(effect.cycleLength, RunningEffect::MaximumCycleLength);
    if (cycle <= 0) {
        logLine(LogLevel::Ordinary, u"go: called with no cycle length"_s);
        return;
    }

    const float tw = widthWithinRange(effect.transitions);
    // Each node gets one step plus up to 50 for its ramp: two nodes at width 0.5 give (25 + 1) × 2
    // = 52. The limit is applied while still a float, so the cast cannot overflow.
    const float wanted = std::trunc((50.0f * tw + 1.0f) * static_cast<float>(effect.nodes.size()));
    int steps = static_cast<int>(std::min(wanted, static_cast<float>(MaximumSliceCount)));
    float interval = steps > 0 ? static_cast<float>(cycle) / static_cast<float>(steps) : 0.0f;
    if (steps > 0 && interval < MinimumInterval) {
        // Steps that would come too fast are recounted at ten per second of cycle, so 5 s asks for
        // 50.
        steps = static_cast<int>(std::min<qint64>(10 * cycle, MaximumSliceCount));
        interval = std::max(MinimumInterval, static_cast<float>(cycle) / static_cast<float>(steps));
    }

    ColourSliceBuilder builder;
    builder.setLoops(effect.loops);
    if (m_startingColor)
        builder.setInitialColor(m_startingColor);
    const std::optional<ColourSlices> slices = builder.slicesArrayofSizeFromNodesTransitionWidthMode(
        steps, effect.nodes, tw, effect.transitionMode);
    // Returning here leaves the slices and the timer alone, so a runner already playing goes on
    // with its earlier slices.
    if (!slices || slices->isEmpty()) {
        logLine(LogLevel::Ordinary, u"slices is zero count - nodes is "_s + describeNodes(effect.nodes));
        return;
    }

    m_slices = *slices;
    m_loops = effect.loops;
    m_interval = interval;
    m_count = 0;
    // The chain is started before slice 0 is reported, so that a delegate that stops
    // the runner from its report stops this chain too.
    if (!m_running) {
        // A runner already going keeps its pending timer: slice 0 is reported at once, but the new
        // interval counts only from the next step.
        m_running = true;
        scheduleNextStep();
    }
    report();
}

void EffectRunner::stop()
{
    // The flag is cleared before the signal, so stopped() is emitted once per run and not at all
    // when idle.
    const bool wasRunning = std::exchange(m_running, false);
    m_step.stop();
    if (wasRunning)
        Q_EMIT stopped();
}

void EffectRunner::advance()
{
    if (!m_running)
        return;
    ++m_count;
    if (m_count >= m_slices.size()) {
        // The end is noticed one step after the last slice, which therefore keeps its full
        // interval.
        if (!m_loops) {
            stop();
            return;
        }
        m_count = 0;
    }
    scheduleNextStep();
    report();
}

void EffectRunner::scheduleNextStep()
{
    m_step.start(static_cast<int>(std::lround(m_interval * 1000.0f)));
}

void EffectRunner::report()
{
    if (EffectRunnerDelegate *delegate = m_delegate.get())
        delegate->effectRunnerHasColourForUserInfo(m_slices.at(m_count), m_userInfo);
}
