#include "settings/SettingsSaveNotice.h"

#include "foundation/AlertPresenter.h"
#include "foundation/UserDefaults.h"

using namespace Qt::StringLiterals;

SettingsSaveNotice::SettingsSaveNotice(UserDefaults &defaults, AlertPresenter &alerts, QObject *parent)
    : QObject(parent), m_alerts(&alerts)
{
    // A change made on another thread is noted here on this one.
    connect(&defaults, &UserDefaults::saveFailed, this, &SettingsSaveNotice::noteFailedSave);
}

SettingsSaveNotice::~SettingsSaveNotice() = default;

void SettingsSaveNotice::noteFailedSave(const QString &path, const QString &reason)
{
    if (m_pending)
        return;
    m_pending = true;
    m_path = path;
    m_reason = reason;
    // Not in the middle of the change that failed: a modal alert runs an event loop.
    QMetaObject::invokeMethod(this, &SettingsSaveNotice::tell, Qt::QueuedConnection);
}

void SettingsSaveNotice::tell()
{
    m_alerts->runModalAlert(u"Your settings could not be saved"_s,
                            u"Glowmere could not save its settings to %1: %2."_s.arg(m_path, m_reason), {u"OK"_s});
    m_pending = false;
}
