#pragma once

#include <QProgressBar>

// The busy indicator shown in the middle of the strip area while no lamp has
// answered. It keeps itself centred in its parent as the parent is resized.
class Throbber final : public QProgressBar
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Throbber)

public:
    explicit Throbber(QWidget *parent);
    ~Throbber() override;

    // Centres the indicator in its parent; a missing parent counts as an empty one.
    void centre();
    // Shows the indicator spinning, or hides it.
    void setSpinning(bool spinning);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
