#pragma once

#include "panel/ManualController.h"

#include <QList>
#include <QWidget>

#include <array>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QMenu;
class QToolButton;
class RBButtonBackground;

// The bar across the top of the control window: the five category toggles, each on
// the band that is coloured while it is on, and on the right the layout control, whose
// buttons carry the layouts as ids, and the listen button. Entering a drill-down slides the toggles out to the
// left (each to minus its width) and the back button and the drill-down's description
// in (to x = 3); leaving slides them back (toggles to 0, back button and description to
// the all-lamps toggle's width + 5, where they are out of sight).
//
// Every control is shown whole or not at all: those that the bar's width has no room
// for leave it from the right end (the toggles last, the lamps toggle never) and are
// offered instead in the menu of the overflow button ("»") at the bar's end.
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

    // Shown while some control has no room in the bar; its menu offers those controls.
    QToolButton *overflowButton() const { return m_overflow; }
    QMenu *overflowMenu() const { return m_overflowMenu; }
    // The bar can be as narrow as the lamps toggle and the overflow button.
    QSize minimumSizeHint() const override;

    static constexpr int kSlideMilliseconds = 250;
    // Out with `description` shown, or back with none.
    void slide(const std::optional<QString> &description);
    bool isSlidOut() const { return m_slidOut; }

protected:
    bool event(QEvent *event) override;

private:
    void moveAnimated(QWidget *view, int x);
    // Shows the controls that have room, from the left, and the overflow button when
    // some have none.
    void fitToWidth();
    // The controls that have no room in the bar, in the bar's order; the toggles not
    // while they are slid out of the bar.
    QList<QAbstractButton *> controlsOutOfBar() const;
    // The overflow menu: an entry for each control out of the bar.
    void fillOverflowMenu();

    std::array<QToolButton *, ManualController::CategoryCount> m_toggles{};
    std::array<RBButtonBackground *, ManualController::CategoryCount> m_backgrounds{};
    // The place of each toggle in the row of toggles, in the bar's order.
    std::array<QWidget *, ManualController::CategoryCount> m_slots{};
    QHBoxLayout *m_toggleRow = nullptr;
    // The controls right of the toggles, in the bar's order: each leaves the bar as a whole.
    QList<QWidget *> m_trailing;
    QToolButton *m_overflow = nullptr;
    QMenu *m_overflowMenu = nullptr;
    bool m_fitting = false;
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
