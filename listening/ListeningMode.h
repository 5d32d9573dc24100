#pragma once

#include "listening/ListenCountdownPanel.h"

#include <QObject>
#include <QPointer>

#include <memory>

class MicListener;
class QAbstractButton;

// Listening mode: the listen button (and the start and stop menu items) switch
// listening on and off. On, the countdown panel counts 60 seconds, then the sound
// listener starts; Skip starts it at once, Cancel (or closing the panel) turns the
// button off and starts nothing. Off stops the listener and ends a countdown under way.
// Main thread only.
class ListeningMode final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListeningMode)

public:
    // `listenButton` is checkable; its clicks run ListenStep1(). Without a ticker the
    // countdown runs on a timer.
    ListeningMode(QAbstractButton *listenButton, MicListener *listener, std::unique_ptr<Ticker> ticker = {},
                  QObject *parent = nullptr);
    ~ListeningMode() override;

    void StartListenMenuItem();
    void StopListenMenuItem();
    // The listen button's action: off stops the listener, on starts the countdown.
    void ListenStep1(QAbstractButton *button);
    void ListenStep1Skip();
    void ListenStep1Cancel();

    ListenCountdownPanel &countdownPanel() { return *m_panel; }

private:
    void startListener();

    QPointer<QAbstractButton> m_listenButton;
    QPointer<MicListener> m_listener;
    std::unique_ptr<ListenCountdownPanel> m_panel;
};
