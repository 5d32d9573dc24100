/*
 * Applies a theme picked from the menu or the tool bar, and reacts to a click on a category
 * button. Both theme paths save the strip order first, then set the theme and rebuild without
 * recycling; the stored order is what applySortOrder() reads back.
 */
#include "panel/LayoutManager.h"
#include "panel/ManualController.h"

#include <QAction>
#include <QButtonGroup>

#include <algorithm>

void ManualController::switchTheme(const QAction *menuItem)
{
    const std::optional<int> theme = LayoutManager::themeOfMenuItem(menuItem);
    if (!theme || !m_layoutManager)
        return;
    saveStripOrder();
    Q_EMIT closeEditPopoversRequested();
    m_layoutManager->setTheme(*theme);
    refreshSetUpUsingRecycling(false);
}

void ManualController::switchThemeToolBarControl(const QButtonGroup *control)
{
    // checkedId() is -1 when no button is checked, so that case leaves the theme alone.
    if (!control || !m_layoutManager || control->checkedId() < 0)
        return;
    saveStripOrder();
    // The pop-overs stay as they are: an open one puts the rebuild off.
    m_layoutManager->setTheme(control->checkedId());
    refreshSetUpUsingRecycling(false);
}

void ManualController::handleControl(QAbstractButton *sender)
{
    const auto found = std::find(m_navButtons.begin(), m_navButtons.end(), sender);
    if (!sender || found == m_navButtons.end())
        return;
    // The two arrays run in parallel: the button's index finds its background, which may be null.
    if (RBButtonBackground *background = m_navButtonBackgrounds[static_cast<size_t>(found - m_navButtons.begin())]) {
        background->setColoured(sender->isChecked());
        background->update();
    }
    refreshSetUpOnMainThread();
}
