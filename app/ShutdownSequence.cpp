/*
 * Runs the shutdown hooks in a fixed order, at most once.
 */
#include "app/ShutdownSequence.h"

#include "foundation/Log.h"

#include <QString>

#include <exception>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Nothing thrown by a step leaves this function, so the caller goes on to the next step. A
// std::exception is logged with its text, anything else with the step's name alone.
void runStep(const std::function<void()> &step, const QString &what)
{
    if (!step)
        return;
    try {
        step();
    } catch (const std::exception &error) {
        logLine(LogLevel::Error, u"shutdown: %1 failed: %2"_s.arg(what, QString::fromUtf8(error.what())));
    } catch (...) {
        logLine(LogLevel::Error, u"shutdown: %1 failed"_s.arg(what));
    }
}

} // namespace

ShutdownSequence::ShutdownSequence(Steps steps)
    : m_steps(std::move(steps))
{
}

bool ShutdownSequence::run()
{
    if (m_hasRun)
        return false;
    // Set before the steps run, so that a step leading back into run() gets false instead of
    // starting the sequence again.
    m_hasRun = true;
    runStep(m_steps.closeUpEngine, u"closing the engine's sockets"_s);
    runStep(m_steps.saveWindowState, u"saving the window state"_s);
    runStep(m_steps.saveSchedules, u"storing the schedules"_s);
    runStep(m_steps.saveHotKeyPreferences, u"storing the hot-key settings"_s);
    runStep(m_steps.unregisterHotKeys, u"unregistering the hot keys"_s);
    runStep(m_steps.saveStripOrder, u"storing the strip order"_s);
    return true;
}
