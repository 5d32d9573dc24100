#pragma once

#include "panel/ManualController.h"

#include <QWidget>

#include <array>

class QButtonGroup;
class QLabel;
class QToolButton;
class RBButtonBackground;

// The bar across the top of the control window: the five category toggles, each on
// the band that is coloured while it is on, the back button and the description of a
// drill-down (hidden until one is entered), and on the right the layout control, whose
// buttons carry the layouts as ids.
class NavigationBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NavigationBar)

public:
    static constexpr int kHeight = 34;

    explicit NavigationBar(QWidget *parent = nullptr);
    ~NavigationBar() override;

    QToolButton *toggle(ManualController::Category category) const;
    RBButtonBackground *toggleBackground(ManualController::Category category) const;
    QToolButton *backButton() const { return m_back; }
    QLabel *description() const { return m_description; }
    QButtonGroup *layoutControl() const { return m_layoutControl; }

private:
    std::array<QToolButton *, ManualController::CategoryCount> m_toggles{};
    std::array<RBButtonBackground *, ManualController::CategoryCount> m_backgrounds{};
    QToolButton *m_back;
    QLabel *m_description;
    QButtonGroup *m_layoutControl;
};
