/*
 * Narrows the control window to one lamp's zones or to one group, location or tag, widens it
 * again, and switches categories. The four button entry points differ only in their text and
 * StripType; navigateFromButton() traces the button back to its strip, and navigate() stores the
 * resulting filter in m_geFilterFish. The filter is set or cleared before the rebuild is
 * requested, so the two stay in step.
 */
#include "panel/ControlStripView.h"
#include "panel/LampControlStrip.h"
#include "panel/LayoutManager.h"
#include "panel/ManualController.h"

#include <QAbstractButton>

using namespace Qt::StringLiterals;

void ManualController::navigate(const QString &description, int type, const QString &ID)
{
    Q_EMIT navigationChanged(description);
    m_geFilterFish = NavigationFilter{type, ID};
    if (m_layoutManager)
        m_layoutManager->saveWindowState();
    refreshSetUpUsingRecycling(true);
}

void ManualController::navigateFromButton(const QAbstractButton *sender, const QString &description, StripType type)
{
    // The button must be a direct child of the ControlStripView. A null sender, a button nested
    // deeper, or a view whose target is no LampControlStrip ends here without changing the filter.
    const auto *view = sender ? qobject_cast<const ControlStripView *>(sender->parentWidget()) : nullptr;
    const auto *strip = view ? dynamic_cast<const LampControlStrip *>(view->target()) : nullptr;
    if (!strip)
        return;
    // The strip's label takes the place of %1, so a group labelled Desk gives "viewing lamps in
    // group Desk".
    navigate(description.arg(strip->objectForKey(RecordKeys::labelKey).toString()), static_cast<int>(type),
             strip->getID());
}

void ManualController::navigateToZones(const QAbstractButton *sender)
{
    navigateFromButton(sender, u"viewing zones for multizone lamp %1"_s, StripType::Zone);
}

void ManualController::navigateToGroup(const QAbstractButton *sender)
{
    navigateFromButton(sender, u"viewing lamps in group %1"_s, StripType::Group);
}

void ManualController::navigateToLocation(const QAbstractButton *sender)
{
    navigateFromButton(sender, u"viewing lamps in location %1"_s, StripType::Location);
}

void ManualController::navigateToTag(const QAbstractButton *sender)
{
    navigateFromButton(sender, u"viewing lamps tagged %1"_s, StripType::Tag);
}

void ManualController::unNavigate()
{
    Q_EMIT navigationChanged(std::nullopt);
    // Whatever was being made or edited is given up: an open pop-over would hold the
    // rebuild back, the selection boxes up.
    closeAllNamingPopovers();
    m_geFilterFish.reset();
    refreshSetUpUsingRecycling(true);
}

void ManualController::switchCategory(Category category, bool on)
{
    setCategoryOn(category, on);
    // handleControl() recolours the button's background and requests the refresh itself, so a
    // refresh is requested directly only for a category without a button.
    if (QAbstractButton *button = m_navButtons[category])
        handleControl(button);
    else
        refreshSetUpOnMainThread();
}

void ManualController::showOnlyLamps()
{
    // Lamps goes on before the others go off, so the window does not pass through a state with no
    // category on.
    if (!isCategoryOn(Lamps))
        switchCategory(Lamps, true);
    for (const Category category : {Groups, Locations, Tags, All}) {
        if (isCategoryOn(category))
            switchCategory(category, false);
    }
}
