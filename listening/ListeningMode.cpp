/*
 * Turns the button's checked state into either a running countdown or a stopped listener. A click,
 * or a menu item that first sets the check, ends in ListenStep1, which reads the state back from
 * the button. From there the panel's signals lead on to startListener or to the cancel path. The
 * button and the listener are held by QPointer, so either may be destroyed first and later calls
 * skip it.
 */
#include "listening/ListeningMode.h"

#include "foundation/Log.h"
#include "platform/MicListener.h"

#include <QAbstractButton>
#include <QPushButton>

using namespace Qt::StringLiterals;

ListeningMode::ListeningMode(QAbstractButton *listenButton, MicListener *listener, std::unique_ptr<Ticker> ticker,
                             QObject *parent)
    : QObject(parent)
    , m_listenButton(listenButton)
    , m_listener(listener)
    , m_panel(std::make_unique<ListenCountdownPanel>(std::move(ticker)))
{
    if (m_listenButton) {
        m_listenButton->setCheckable(true);
        // Qt toggles a checkable button before it emits clicked, so ListenStep1 already sees the
        // new state. A setChecked call emits no clicked, which is why the menu items call
        // ListenStep1 themselves.
        connect(m_listenButton, &QAbstractButton::clicked, this, [this] { ListenStep1(m_listenButton); });
    }
    connect(m_panel->skipButton(), &QPushButton::clicked, this, &ListeningMode::ListenStep1Skip);
    connect(m_panel->cancelButton(), &QPushButton::clicked, this, &ListeningMode::ListenStep1Cancel);
    connect(m_panel.get(), &ListenCountdownPanel::dismissed, this, &ListeningMode::ListenStep1Cancel);
    connect(m_panel.get(), &ListenCountdownPanel::countdownFinished, this, &ListeningMode::startListener);
}

ListeningMode::~ListeningMode() = default;

void ListeningMode::StartListenMenuItem()
{
    if (m_listenButton)
        m_listenButton->setChecked(true);
    ListenStep1(m_listenButton);
}

void ListeningMode::StopListenMenuItem()
{
    if (m_listenButton)
        m_listenButton->setChecked(false);
    ListenStep1(m_listenButton);
}

void ListeningMode::ListenStep1(QAbstractButton *button)
{
    if (!button)
        return;
    if (!button->isChecked()) {
        // A countdown under way would otherwise start the listener with the button off.
        m_panel->end();
        if (m_listener)
            m_listener->stop();
        return;
    }
    m_panel->begin();
}

void ListeningMode::ListenStep1Skip()
{
    m_panel->end();
    startListener();
}

void ListeningMode::ListenStep1Cancel()
{
    // Unchecking from code does not run ListenStep1, so the listener gets no stop call from here.
    if (m_listenButton)
        m_listenButton->setChecked(false);
    m_panel->end();
}

void ListeningMode::startListener()
{
    logLine(LogLevel::Detailed, u"listening: handing over to the sound listener"_s);
    if (m_listener)
        m_listener->start();
}
