#pragma once

#include <chrono>
#include <functional>
#include <memory>

// Running work on the main thread, where the event loop, the sockets' deliveries and
// every widget live. All functions may be called from any thread. Work handed over
// after the application object is gone, or before it exists, is dropped with a log line.
namespace Dispatch {

bool isMainThread();

// Queued to the main thread; runs on a later turn of its event loop, also when called
// from the main thread. Work queued from one thread runs in the order it was queued.
void onMainThread(std::function<void()> work);

// Runs on the main thread once `delay` has passed (measured from this call).
void onMainThreadAfter(std::chrono::milliseconds delay, std::function<void()> work);

// A handle on delayed work that may be called off. Copies refer to the same work;
// dropping a handle does not cancel anything.
class Pending final
{
public:
    Pending() = default;

    // The work will not start after this returns (when it is already running, it is
    // left to finish). Any thread; idempotent.
    void cancel();
    // True until the work has started or been cancelled.
    bool isPending() const;

private:
    struct State;
    explicit Pending(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;

    friend Pending onMainThreadAfterCancellable(std::chrono::milliseconds, std::function<void()>);
};

Pending onMainThreadAfterCancellable(std::chrono::milliseconds delay, std::function<void()> work);

} // namespace Dispatch
