#pragma once

#include <functional>

// The steps that store everything before the application ends, run in this order:
// the engine closes its sockets, the layout manager saves the window state, the
// schedules are stored, the hot-key settings are stored, the registered hot keys are
// unregistered (F1 to F8, then F13 to F19) and the strip order is stored.
//
// Each step is a hook that its owner fills in; an empty hook is skipped. The sequence
// never refuses or delays the end: a step that throws is logged and the next one runs.
// It runs at most once; a later run() does nothing.
class ShutdownSequence final
{
public:
    struct Steps
    {
        std::function<void()> closeUpEngine;
        std::function<void()> saveWindowState;
        std::function<void()> saveSchedules;
        std::function<void()> saveHotKeyPreferences;
        std::function<void()> unregisterHotKeys;
        std::function<void()> saveStripOrder;
    };

    ShutdownSequence() = default;
    explicit ShutdownSequence(Steps steps);

    Steps &steps() { return m_steps; }

    // True on the first call, after the steps ran; false once they have run.
    bool run();

private:
    Steps m_steps;
    bool m_hasRun = false;
};
