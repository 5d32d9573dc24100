#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Turns a stream of changes into at most one report per 0.1 s that always carries the
// latest value. The first change of a burst opens a window of 0.1 s; later changes
// within it are absorbed; at its end the owner is asked once to report, and reads the
// control's value at that moment. A change made while that report runs is absorbed too.
class ActionFilter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ActionFilter)

public:
    static constexpr int WindowMilliseconds = 100;

    // `fireFilteredAction` is the owner's report, called at the end of each window.
    explicit ActionFilter(std::function<void()> fireFilteredAction, QObject *parent = nullptr);

    void controlDidChange();
    bool isPending() const { return m_pending; }

private:
    void timerFired();

    std::function<void()> m_fireFilteredAction;
    QTimer m_timer;
    bool m_pending = false;
};
