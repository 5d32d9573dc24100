#pragma once

#include "foundation/Ticker.h"

#include <chrono>

// A ticker on a clock that moves only when a test advances it: each beat falls due one
// interval after the last (or after start) and runs when the clock passes it.
class FakeTicker final : public Ticker
{
public:
    using Milliseconds = std::chrono::milliseconds;

    void start(Milliseconds interval, Tick tick) override
    {
        m_interval = interval;
        m_tick = std::move(tick);
        m_next = m_now + interval;
        m_active = true;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

    void advance(Milliseconds by)
    {
        const Milliseconds until = m_now + by;
        while (m_active && m_interval > Milliseconds::zero() && m_next <= until) {
            m_now = m_next;
            m_next += m_interval;
            const Tick tick = m_tick; // the tick may restart or stop this ticker
            tick();
        }
        m_now = until;
    }
    Milliseconds interval() const { return m_interval; }

private:
    Tick m_tick;
    Milliseconds m_interval{};
    Milliseconds m_now{};
    Milliseconds m_next{};
    bool m_active = false;
};
