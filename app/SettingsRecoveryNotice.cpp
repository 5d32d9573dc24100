/*
 * Shows one modal alert if the defaults report where an unreadable settings file was kept; an
 * empty path means there is nothing to tell.
 */
#include "app/SettingsRecoveryNotice.h"

#include "foundation/AlertPresenter.h"
#include "foundation/UserDefaults.h"

using namespace Qt::StringLiterals;

void tellOfMovedAsideSettings(const UserDefaults &defaults, AlertPresenter &alerts)
{
    const QString kept = defaults.movedAsidePath();
    if (kept.isEmpty())
        return;
    alerts.runModalAlert(u"Your settings could not be read"_s,
                         u"Glowmere could not read its settings file (%1) and started with the standard "
                         u"settings. The unreadable file was kept as:\n%2"_s
                             .arg(defaults.movedAsideReason(), kept),
                         {u"OK"_s});
}
