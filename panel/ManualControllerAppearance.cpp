// The settings of how the panel shows take effect as they change, not at the next
// rebuild.
#include "panel/ManualController.h"

#include "colour/RBColorWell.h"
#include "foundation/UserDefaults.h"

using namespace Qt::StringLiterals;

namespace {

// The engine's rule for a group's power state, which the group strips show.
const QString GroupPowerStateBasedOnKey = u"groupPowerStateBasedOn"_s;

} // namespace

bool ManualController::stripsHaveColourWells() const
{
    return m_defaults.value(RBColorWell::ColourPickerTypeKey).toInteger() == 0;
}

void ManualController::followSetting(const QString &key)
{
    if (key == RBColorWell::ColourPickerTypeKey) {
        const bool wells = stripsHaveColourWells();
        if (wells == m_colourWellsShown)
            return;
        m_colourWellsShown = wells;
        // A strip keeps or loses its well when it is made: every strip is made anew.
        if (m_setUp)
            refreshSetUpUsingRecycling(false);
    } else if (key == BadgeIconKey) {
        updateDockIcon();
    } else if (key == GroupPowerStateBasedOnKey) {
        if (m_setUp)
            lampStatesChanged();
    }
}
