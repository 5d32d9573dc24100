#pragma once

#include <QLabel>

// The strip's name. A name too long for the strip is shown shortened with an
// ellipsis at its end, and whole as the label's tool tip; text() keeps the whole name.
class StripNameLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StripNameLabel)

public:
    explicit StripNameLabel(QWidget *parent = nullptr);
    ~StripNameLabel() override;

    // The text as shown: the whole name when it fits, else shortened to fit.
    QString shownText() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
