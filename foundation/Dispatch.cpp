/*
 * Hands work to the thread that owns the application object, through its event queue or a
 * single-shot timer. Cancellable work sits in a State shared by the handles and the timer's
 * closure. Whichever of fire() and cancel() takes the lock first moves the phase out of Waiting
 * and takes the work; the other then does nothing.
 */
#include "foundation/Dispatch.h"

#include "foundation/Log.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <mutex>

using namespace Qt::StringLiterals;

namespace {

QCoreApplication *application(const char *what)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        logLine(LogLevel::Error, u"dispatch: no application object; work for the main thread dropped (%1)"_s
                                     .arg(QLatin1StringView(what)));
    return app;
}

// Starts a precise single-shot timer on the main thread; must be called there.
void startTimer(QCoreApplication *app, std::chrono::steady_clock::time_point due, std::function<void()> work)
{
    // Rounded up so that the timer is not set short: 1.2 ms left becomes 2 ms. A due time already
    // past becomes 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
    QTimer::singleShot(std::max(left, std::chrono::milliseconds(0)), Qt::PreciseTimer, app, std::move(work));
}

void afterDelay(std::chrono::milliseconds delay, std::function<void()> work)
{
    // QTimer only works on a thread with an event loop, so the timer is always
    // started from the main thread; the due time is fixed here so the hop costs nothing.
    const auto due = std::chrono::steady_clock::now() + delay;
    QCoreApplication *app = application("delayed");
    if (!app)
        return;
    if (Dispatch::isMainThread()) {
        startTimer(app, due, std::move(work));
        return;
    }
    // If a 500 ms delay is asked for here and the hop takes 30 ms, the timer is started with about
    // 470 ms.
    QMetaObject::invokeMethod(
        app, [app, due, work = std::move(work)]() mutable { startTimer(app, due, std::move(work)); },
        Qt::QueuedConnection);
}

} // namespace

struct Dispatch::Pending::State
{
    // The phase leaves Waiting at most once, and Started and Cancelled are final.
    enum class Phase { Waiting, Started, Cancelled };

    std::mutex mutex;
    Phase phase = Phase::Waiting;
    std::function<void()> work;

    void fire()
    {
        // The work runs after the lock is released, so it may call cancel() or isPending() on its
        // own handle without deadlocking on the mutex.
        std::function<void()> taken;
        {
            const std::lock_guard lock(mutex);
            if (phase != Phase::Waiting)
                return;
            phase = Phase::Started;
            taken = std::move(work);
        }
        taken();
    }
};

bool Dispatch::isMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void Dispatch::onMainThread(std::function<void()> work)
{
    if (QCoreApplication *app = application("queued"))
        QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void Dispatch::onMainThreadAfter(std::chrono::milliseconds delay, std::function<void()> work)
{
    afterDelay(delay, std::move(work));
}

Dispatch::Pending::Pending(std::shared_ptr<State> state) : m_state(std::move(state)) {}

void Dispatch::Pending::cancel()
{
    if (!m_state)
        return;
    // Declared outside the locked block so that it outlives the guard.
    std::function<void()> dropped;
    {
        const std::lock_guard lock(m_state->mutex);
        if (m_state->phase != State::Phase::Waiting)
            return;
        m_state->phase = State::Phase::Cancelled;
        dropped = std::move(m_state->work);
    }
    // `dropped` (and whatever the work held) is released here, outside the lock.
}

bool Dispatch::Pending::isPending() const
{
    if (!m_state)
        return false;
    const std::lock_guard lock(m_state->mutex);
    return m_state->phase == State::Phase::Waiting;
}

Dispatch::Pending Dispatch::onMainThreadAfterCancellable(std::chrono::milliseconds delay, std::function<void()> work)
{
    auto state = std::make_shared<Pending::State>();
    state->work = std::move(work);
    // Cancelling does not stop the timer; it still fires and finds the phase changed.
    afterDelay(delay, [state] { state->fire(); });
    return Pending(state);
}
