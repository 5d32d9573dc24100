#pragma once

#include <QTimer>

#include <chrono>
#include <functional>

// A repeating beat: once started, `tick` runs every interval until stop(). Starting
// again restarts the beat from now with the new interval and tick. Tests put a fake one
// in place of the timer and advance it by hand.
class Ticker
{
public:
    using Tick = std::function<void()>;

    virtual ~Ticker() = default;

    virtual void start(std::chrono::milliseconds interval, Tick tick) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// The beat of a timer on the calling thread's event loop.
class TimerTicker final : public Ticker
{
    Q_DISABLE_COPY_MOVE(TimerTicker)

public:
    TimerTicker();
    ~TimerTicker() override;

    void start(std::chrono::milliseconds interval, Tick tick) override;
    void stop() override;
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    Tick m_tick;
};
