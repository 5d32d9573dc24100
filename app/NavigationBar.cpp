/*
 * Lays out one row of controls, slides its toggles aside for a back button with a description, and
 * offers what the window is too narrow for in an overflow menu. Size changes reach fitToWidth
 * through event(); it hides and shows controls, and the menu, filled as it opens, is read from
 * that hidden state, so no second record has to be kept in step. The slide moves things inside
 * their areas and leaves the slots in place, so the widths the fit counts stay the same.
 */
#include "app/NavigationBar.h"

#include "colour/RBButtonBackground.h"
#include "panel/LayoutTheme.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QEvent>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPropertyAnimation>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

struct ToggleText {
    ManualController::Category category;
    QString text;
    QString toolTip;
};

QToolButton *makeButton(const QString &text, const QString &toolTip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// Controls join m_trailing in the order they stand in the bar. fitToWidth gives up the last one
// first, so of the two added here the layout control goes before Listen.
NavigationBar::NavigationBar(QWidget *parent)
    : QWidget(parent)
    , m_back(nullptr)
    , m_description(nullptr)
    , m_layoutControl(new QButtonGroup(this))
    , m_listen(nullptr)
    , m_drillArea(nullptr)
{
    setObjectName(u"navigationView"_s);
    setFixedHeight(kHeight);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    auto *row = new QHBoxLayout(this);
    m_row = row;
    row->setContentsMargins(6, 3, 6, 3);
    row->setSpacing(2);

    // The toggles, each in a slot of its own size that it slides out of, and the area
    // of the back button and the description stacked over them.
    auto *left = new QWidget(this);
    auto *stack = new QStackedLayout(left);
    stack->setStackingMode(QStackedLayout::StackAll);
    auto *toggleArea = new QWidget(left);
    auto *toggleRow = new QHBoxLayout(toggleArea);
    m_toggleRow = toggleRow;
    toggleRow->setContentsMargins(0, 0, 0, 0);
    toggleRow->setSpacing(2);
    const std::array<ToggleText, ManualController::CategoryCount> toggles{{
        {ManualController::Lamps, u"Lamps"_s, u"Show a strip for every lamp"_s},
        {ManualController::Groups, u"Groups"_s, u"Show a strip for every group"_s},
        {ManualController::Locations, u"Locations"_s, u"Show a strip for every location"_s},
        {ManualController::Tags, u"Tags"_s, u"Show a strip for every tag"_s},
        {ManualController::All, u"All"_s, u"Show one strip for all lamps"_s},
    }};
    for (const ToggleText &toggle : toggles) {
        auto *slot = new QWidget(toggleArea);
        auto *background = new RBButtonBackground(slot);
        auto *inner = new QHBoxLayout(background);
        inner->setContentsMargins(0, 0, 0, 0);
        QToolButton *button = makeButton(toggle.text, toggle.toolTip, background);
        button->setCheckable(true);
        inner->addWidget(button);
        // The size is taken once the button is inside. The slot has no layout of its own: the
        // background is placed by hand, so an animation can move it without a layout putting it
        // back, and the slot's edge clips it as it leaves.
        const QSize size = background->sizeHint();
        background->setGeometry(QRect(QPoint(0, 0), size));
        slot->setFixedSize(size);
        toggleRow->addWidget(slot);
        m_slots[toggle.category] = slot;
        m_toggles[toggle.category] = button;
        m_backgrounds[toggle.category] = background;
    }
    toggleRow->addStretch(1);
    stack->addWidget(toggleArea);

    m_drillArea = new QWidget(left);
    m_back = makeButton(u"\u2039 Back"_s, u"Back to the chosen categories"_s, m_drillArea);
    m_description = new QLabel(m_drillArea);
    m_description->setTextFormat(Qt::PlainText); // it names a lamp or group
    // The resting place of the back button while the toggles are shown, to which slide() returns
    // it; it needs the backgrounds built above. With an "All" background 40 wide it is 45.
    const int parkedX = m_backgrounds[ManualController::All]->width() + 5;
    // Centred in the height that the row's margins of 3 above and 3 below leave; a button taller
    // than that starts at 0.
    const int buttonY = (kHeight - 6 - m_back->sizeHint().height()) / 2;
    m_back->setGeometry(QRect(QPoint(parkedX, std::max(0, buttonY)), m_back->sizeHint()));
    m_description->move(parkedX + m_back->width() + 6, 0);
    stack->addWidget(m_drillArea);
    // Hidden until the first slide out, since it lies in the same space as the toggles and would
    // take their clicks.
    m_drillArea->hide();
    stack->setCurrentWidget(toggleArea);
    row->addWidget(left, 1);

    m_listen = makeButton(u"Listen"_s, u"Listen to the sound around you, after a countdown"_s, this);
    m_listen->setObjectName(u"listenToolbarButton"_s);
    m_listen->setCheckable(true);
    row->addWidget(m_listen);
    m_trailing.append(m_listen);

    // The layout control is one control: in the bar or out of it as a whole.
    auto *layouts = new QWidget(this);
    auto *layoutRow = new QHBoxLayout(layouts);
    layoutRow->setContentsMargins(0, 0, 0, 0);
    layoutRow->setSpacing(row->spacing());
    m_layoutControl->setExclusive(true);
    for (const LayoutTheme theme : layoutThemesInOrder) {
        const QString text = layoutThemeTitle(theme);
        QToolButton *button = makeButton(text, u"Lay the strips out in the %1 layout"_s.arg(text.toLower()), layouts);
        button->setCheckable(true);
        // The theme's own value is the button's id, so the group's checked id converts straight
        // back to a theme.
        m_layoutControl->addButton(button, static_cast<int>(theme));
        layoutRow->addWidget(button);
    }
    row->addWidget(layouts);
    m_trailing.append(layouts);

    m_overflowMenu = new QMenu(this);
    connect(m_overflowMenu, &QMenu::aboutToShow, this, &NavigationBar::fillOverflowMenu);
    m_overflow = makeButton(u"\u00BB"_s, u"More controls, for which the window is too narrow"_s, this);
    m_overflow->setObjectName(u"navigationOverflowButton"_s);
    m_overflow->setPopupMode(QToolButton::InstantPopup);
    m_overflow->setMenu(m_overflowMenu);
    // Not in m_trailing: fitToWidth counts and shows it separately, only when something else is
    // left out.
    m_overflow->hide();
    row->addWidget(m_overflow);
}

// Slides `view` sideways to `x` within its parent and keeps its height there. No start value is
// set, so the slide begins wherever the view is now, and one that is turned round midway does not
// jump.
void NavigationBar::moveAnimated(QWidget *view, int x)
{
    // A slide that is still under way gives way to the new one.
    const QString name = u"navigationSlide"_s;
    delete view->findChild<QPropertyAnimation *>(name, Qt::FindDirectChildrenOnly);
    auto *move = new QPropertyAnimation(view, "pos", view);
    move->setObjectName(name);
    move->setDuration(kSlideMilliseconds);
    move->setEndValue(QPoint(x, view->y()));
    move->start(QAbstractAnimation::DeleteWhenStopped);
}

// A description, even an empty one, slides the toggles out and the back button in; no value slides
// them back again.
void NavigationBar::slide(const std::optional<QString> &description)
{
    const int parkedX = m_backgrounds[ManualController::All]->width() + 5;
    if (description) {
        m_description->setText(*description);
        // Sized for where the label will stop, so that it ends at the area's right edge. In an
        // area 300 wide with a back button of 50, it gets 241 and stops at 3 + 50 + 6 = 59, and 59
        // + 241 = 300.
        m_description->resize(std::max(0, m_drillArea->width() - 3 - m_back->width() - 6), m_drillArea->height());
        m_drillArea->show();
        m_drillArea->raise();
    }
    m_slidOut = description.has_value();
    // Each goes left by its own width, which just clears its slot: one 60 wide stops at -60.
    for (RBButtonBackground *background : m_backgrounds)
        moveAnimated(background, m_slidOut ? -background->width() : 0);
    moveAnimated(m_back, m_slidOut ? 3 : parkedX);
    moveAnimated(m_description, (m_slidOut ? 3 : parkedX) + m_back->width() + 6);
    if (!m_slidOut) {
        // Out of sight once back: the toggles beneath take the clicks again.
        QTimer::singleShot(kSlideMilliseconds, m_drillArea, [this] {
            // The bar may have slid out again while the timer ran; the area is then in use and has
            // to stay.
            if (!m_slidOut)
                m_drillArea->hide();
        });
    }
}

NavigationBar::~NavigationBar() = default;

// The widget becomes a child of the bar. Accessories stand before Listen in both the row and
// m_trailing, so they are the last of the trailing controls to be given up. The first gets index 0
// in the list and 1 in the row, the second 1 and 2.
void NavigationBar::addAccessory(QWidget *widget)
{
    // After the toggles' area (item 0) and the accessories added before.
    m_trailing.insert(m_accessories, widget);
    m_row->insertWidget(1 + m_accessories++, widget);
    fitToWidth();
}

// The least that fitToWidth leaves in the bar: one toggle and the overflow button. With a toggle
// of 50 and an overflow button of 20, that is 6 + 50 + 2 + 20 + 6 = 84.
QSize NavigationBar::minimumSizeHint() const
{
    const QMargins margins = m_row->contentsMargins();
    const int narrowest = m_slots[ManualController::Lamps]->width() + m_row->spacing() + m_overflow->sizeHint().width();
    return {margins.left() + narrowest + margins.right(), kHeight};
}

// Caught here because QWidget has no separate handler for a layout request.
bool NavigationBar::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // Resized, or a control's size changed (a longer title, another font).
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
        fitToWidth();
    return handled;
}

// Starts from everything and drops one control at a time until the rest fits: the trailing ones
// from the right, then the toggles from the right, but never the first toggle. Say five toggles of
// 50, trailing controls of 50 and 150, an overflow button of 20 and 400 available: all need 258 +
// 52 + 152 = 462; without the last, 258 + 52 + 22 = 332 fits.
void NavigationBar::fitToWidth()
{
    // Showing, hiding and laying out below can bring events back here before the pass is done.
    if (m_fitting)
        return;
    const QMargins margins = m_row->contentsMargins();
    const int available = width() - margins.left() - margins.right();
    const int spacing = m_row->spacing();
    const int toggleSpacing = m_toggleRow->spacing();

    // How much of the bar the first `toggles` toggles and `trailing` of the controls
    // right of them take, with the overflow button when either leaves something out.
    const auto needed = [&](int toggles, qsizetype trailing) {
        int total = 0;
        for (int i = 0; i < toggles; ++i)
            total += m_slots[static_cast<std::size_t>(i)]->width() + (i > 0 ? toggleSpacing : 0);
        // Size hints, because a control that is hidden now may have an outdated width; the slots
        // above have a fixed one.
        for (qsizetype i = 0; i < trailing; ++i)
            total += spacing + m_trailing.at(i)->sizeHint().width();
        if (toggles < ManualController::CategoryCount || trailing < m_trailing.size())
            total += spacing + m_overflow->sizeHint().width();
        return total;
    };
    int toggles = ManualController::CategoryCount;
    qsizetype trailing = m_trailing.size();
    while (needed(toggles, trailing) > available) {
        if (trailing > 0)
            --trailing;
        else if (toggles > 1)
            --toggles;
        else
            break;
    }

    bool changed = false;
    const auto show = [&changed](QWidget *widget, bool shown) {
        // isHidden() gives the widget's own state even while the window is not on screen.
        // isVisible() would be false for all of them then, and every pass would count as a change.
        if (widget->isHidden() == shown) {
            widget->setVisible(shown);
            changed = true;
        }
    };
    m_fitting = true;
    for (int i = 0; i < ManualController::CategoryCount; ++i)
        show(m_slots[static_cast<std::size_t>(i)], i < toggles);
    for (qsizetype i = 0; i < m_trailing.size(); ++i)
        show(m_trailing.at(i), i < trailing);
    show(m_overflow, toggles < ManualController::CategoryCount || trailing < m_trailing.size());
    if (changed) {
        // Laid out again at once: never drawn with controls over each other.
        m_row->invalidate();
        m_row->activate();
    }
    m_fitting = false;
}

// In the order of the bar, toggles first. A control that is itself a button, such as Listen, is
// listed as it is.
QList<QAbstractButton *> NavigationBar::controlsOutOfBar() const
{
    QList<QAbstractButton *> out;
    // Once slid out, the toggles are put away for the description and not for lack of room, so the
    // menu leaves them out.
    if (!m_slidOut) {
        for (int i = 0; i < ManualController::CategoryCount; ++i) {
            if (m_slots[static_cast<std::size_t>(i)]->isHidden())
                out.append(m_toggles[static_cast<std::size_t>(i)]);
        }
    }
    for (QWidget *control : std::as_const(m_trailing)) {
        if (!control->isHidden())
            continue;
        if (auto *button = qobject_cast<QAbstractButton *>(control))
            out.append(button);
        else // a control made of buttons (the layout control): each of them
            out.append(control->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly));
    }
    return out;
}

// Runs each time the menu is about to open, so the entries copy the titles, checks and enabled
// states of that moment.
void NavigationBar::fillOverflowMenu()
{
    // Deletes the entries made last time. A pull-down's menu belongs to its button and is only
    // taken off the list.
    m_overflowMenu->clear();
    // A choice of one among several (the layouts) stays one among several.
    QHash<QButtonGroup *, QActionGroup *> choices;
    for (QAbstractButton *button : controlsOutOfBar()) {
        // A pull-down offers its menu, under its title.
        if (auto *pullDown = qobject_cast<QToolButton *>(button); pullDown && pullDown->menu()) {
            m_overflowMenu->addMenu(pullDown->menu());
            continue;
        }
        QAction *entry = m_overflowMenu->addAction(button->text());
        entry->setToolTip(button->toolTip());
        entry->setCheckable(button->isCheckable());
        entry->setChecked(button->isChecked());
        entry->setEnabled(button->isEnabled());
        if (QButtonGroup *group = button->group(); group && group->exclusive()) {
            // A reference into the hash: the first button of a group finds a null pointer and
            // stores the new action group there for the others. That group is a child of the first
            // entry and so goes with it at the next clear().
            QActionGroup *&choice = choices[group];
            if (!choice)
                choice = new QActionGroup(entry);
            choice->addAction(entry);
        }
        // As a click on the control would.
        connect(entry, &QAction::triggered, button, &QAbstractButton::click);
    }
}

// Indexed by the category's value, so `category` has to be one of the toggles and not
// CategoryCount.
QToolButton *NavigationBar::toggle(ManualController::Category category) const { return m_toggles[category]; }

// The part that slides: at x 0 in its slot when at rest, at minus its own width when slid out.
RBButtonBackground *NavigationBar::toggleBackground(ManualController::Category category) const
{
    return m_backgrounds[category];
}
