#pragma once

#include <QObject>
#include <QString>

class AlertPresenter;
class UserDefaults;

// Tells the user in an alert of every change the settings store could not save, with
// the file and the reason, once the action that made the change has returned to the
// event loop. What fails again before the alert is shown, or while it is up, is told
// with it. Main thread only.
class SettingsSaveNotice final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsSaveNotice)

public:
    // `alerts` is not owned and must outlive this object.
    SettingsSaveNotice(UserDefaults &defaults, AlertPresenter &alerts, QObject *parent = nullptr);
    ~SettingsSaveNotice() override;

    void setAlerts(AlertPresenter &alerts) { m_alerts = &alerts; }

private:
    void noteFailedSave(const QString &path, const QString &reason);
    void tell();

    AlertPresenter *m_alerts;
    bool m_pending = false;
    QString m_path;
    QString m_reason;
};
