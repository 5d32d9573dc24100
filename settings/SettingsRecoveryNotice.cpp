/*
 * Turns what the settings store noted about reading its file into at most one modal alert.
 */
#include "settings/SettingsRecoveryNotice.h"

#include "foundation/AlertPresenter.h"
#include "foundation/UserDefaults.h"

using namespace Qt::StringLiterals;

void tellOfUnreadSettings(const UserDefaults &defaults, AlertPresenter &alerts)
{
    QString text;
    // A file that was moved aside takes precedence; unreadableReason() is asked only when none
    // was. The two texts differ because in the second case nothing is saved until the settings can
    // be read.
    if (const QString kept = defaults.movedAsidePath(); !kept.isEmpty()) {
        text = u"Glowmere could not read its settings file (%1) and started with the standard settings. The "
               u"unreadable file was kept as:\n%2"_s.arg(defaults.movedAsideReason(), kept);
    } else if (const QString reason = defaults.unreadableReason(); !reason.isEmpty()) {
        text = u"Glowmere could not read its settings at %1 (%2) and started with the standard settings. It leaves "
               u"what is there as it is, and saves nothing until it can read it."_s.arg(defaults.filePath(), reason);
    } else {
        // Neither case applies, so the function ends before the alert.
        return;
    }
    alerts.runModalAlert(u"Your settings could not be read"_s, text, {u"OK"_s});
}
