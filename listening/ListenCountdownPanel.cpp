/*
 * Counts down in a window of its own and signals how the count ended. begin() starts the ticker
 * and each tick() lowers the number, until it runs out, end() is called or the window is closed;
 * end() alone emits no signal. The buttons are only created and laid out here, and are handed out
 * through accessors for others to connect.
 */
#include "listening/ListenCountdownPanel.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

ListenCountdownPanel::ListenCountdownPanel(std::unique_ptr<Ticker> ticker, QWidget *parent)
    : QWidget(parent, Qt::Dialog)
    , m_ticker(ticker ? std::move(ticker) : std::make_unique<TimerTicker>())
    , m_text(new QLabel(this))
    , m_skip(new QPushButton(u"Skip"_s, this))
    , m_cancel(new QPushButton(u"Cancel"_s, this))
{
    setObjectName(u"listenOption1Panel"_s);
    setWindowTitle(u"Listening"_s);
    m_text->setObjectName(u"listenOption1Text"_s);
    m_text->setText(textFor(kSeconds));
    m_text->setAlignment(Qt::AlignCenter);
    m_cancel->setDefault(true);

    auto *column = new QVBoxLayout(this);
    column->addWidget(m_text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_skip);
    buttons->addWidget(m_cancel);
    column->addLayout(buttons);
}

ListenCountdownPanel::~ListenCountdownPanel() { m_ticker->stop(); }

QString ListenCountdownPanel::textFor(int seconds)
{
    return u"Listening will start in %1 seconds"_s.arg(seconds);
}

void ListenCountdownPanel::begin()
{
    m_secondsLeft = kSeconds;
    m_text->setText(textFor(m_secondsLeft));
    centre();
    show();
    raise();
    activateWindow();
    // The callback holds `this`, which is why the destructor stops the ticker.
    m_ticker->start(1s, [this] { tick(); });
}

void ListenCountdownPanel::end()
{
    m_ticker->stop();
    hide();
}

void ListenCountdownPanel::tick()
{
    // From 60, the first 59 ticks show 59 down to 1; the sixtieth reaches 0 and falls through.
    if (--m_secondsLeft > 0) {
        m_text->setText(textFor(m_secondsLeft));
        return;
    }
    // Ending comes before the signal, so a slot that calls begin() again is not stopped and hidden
    // afterwards.
    end();
    Q_EMIT countdownFinished();
}

void ListenCountdownPanel::centre()
{
    // The size must be settled first, since the frame is centred by its current dimensions.
    adjustSize();
    if (const QScreen *shown = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(shown->availableGeometry().center());
        move(frame.topLeft());
    }
}

void ListenCountdownPanel::closeEvent(QCloseEvent *event)
{
    // Read before the ticker stops, as the answer comes from the ticker itself. Closing a panel
    // that is not counting emits nothing.
    const bool counting = isCounting();
    m_ticker->stop();
    QWidget::closeEvent(event);
    if (counting)
        Q_EMIT dismissed();
}
