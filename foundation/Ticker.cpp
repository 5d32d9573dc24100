#include "foundation/Ticker.h"

#include <utility>

TimerTicker::TimerTicker()
{
    // The tick is looked up at each beat, so that a tick may restart or stop its ticker.
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
        if (const Tick tick = m_tick)
            tick();
    });
}

TimerTicker::~TimerTicker() = default;

void TimerTicker::start(std::chrono::milliseconds interval, Tick tick)
{
    m_tick = std::move(tick);
    m_timer.start(interval);
}

void TimerTicker::stop()
{
    m_timer.stop();
    m_tick = nullptr;
}
