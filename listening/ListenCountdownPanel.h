#pragma once

#include "foundation/Ticker.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;

// The panel that counts down the start of listening: "Listening will start in 60
// seconds", then 59 … 1, with Skip and Cancel. The count runs on a ticker the panel
// owns: closing the panel stops it, and opening it again counts from 60 afresh, so a
// count of an earlier opening can never finish early. Main thread only.
class ListenCountdownPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListenCountdownPanel)

public:
    static constexpr int kSeconds = 60;

    // Without a ticker, a timer.
    explicit ListenCountdownPanel(std::unique_ptr<Ticker> ticker = {}, QWidget *parent = nullptr);
    ~ListenCountdownPanel() override;

    // Centres the panel on its screen, shows the full count and brings it to the front;
    // a count under way starts again from the full count.
    void begin();
    // Stops the count and hides the panel.
    void end();
    bool isCounting() const { return m_ticker->isActive(); }

    QLabel *text() const { return m_text; }
    QPushButton *skipButton() const { return m_skip; }
    QPushButton *cancelButton() const { return m_cancel; }

    static QString textFor(int seconds);

Q_SIGNALS:
    // The count reached 0; the panel has closed.
    void countdownFinished();
    // The user closed the panel's window while it counted; the count has stopped.
    void dismissed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void tick();
    void centre();

    std::unique_ptr<Ticker> m_ticker;
    QLabel *m_text;
    QPushButton *m_skip;
    QPushButton *m_cancel;
    int m_secondsLeft = 0;
};
