#pragma once

#include "panel/ManualController.h"

#include <QWidget>

#include <array>
#include <optional>

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QToolButton;
class RBButtonBackground;

// The bar across the top of the control window: the five category toggles, each on
// the band that is coloured while it is on, and on the right the layout control, whose
// buttons carry the layouts as ids, and the listen button. Entering a drill-down slides the toggles out to the
// left (each to minus its width) and the back button and the drill-down's description
// in (to x = 3); leaving slides them back (toggles to 0, back button and description to
// the all-lamps toggle's width + 5, where they are out of sight).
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
    // Checkable; on while listening is wanted.
    QToolButton *listenButton() const { return m_listen; }

    // Puts `widget` (a preset button, say) between the toggles and the layout control.
    void addAccessory(QWidget *widget);

    static constexpr int kSlideMilliseconds = 250;
    // Out with `description` shown, or back with none.
    void slide(const std::optional<QString> &description);
    bool isSlidOut() const { return m_slidOut; }

private:
    void moveAnimated(QWidget *view, int x);

    std::array<QToolButton *, ManualController::CategoryCount> m_toggles{};
    std::array<RBButtonBackground *, ManualController::CategoryCount> m_backgrounds{};
    QToolButton *m_back;
    QLabel *m_description;
    QButtonGroup *m_layoutControl;
    QHBoxLayout *m_row = nullptr;
    int m_accessories = 0;
    QToolButton *m_listen;
    // Over the toggles: where the back button and the description slide in.
    QWidget *m_drillArea;
    bool m_slidOut = false;
};
