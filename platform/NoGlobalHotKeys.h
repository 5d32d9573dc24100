#pragma once

#include "platform/GlobalHotKeys.h"

// The hot keys of a desktop without global key grabs (Wayland, or no display at all):
// nothing registers, and the first attempt logs why.
class NoGlobalHotKeys final : public GlobalHotKeys
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoGlobalHotKeys)

public:
    // `reason` completes the log line, e.g. "Wayland offers no global key grabs".
    explicit NoGlobalHotKeys(QString reason, QObject *parent = nullptr);
    ~NoGlobalHotKeys() override;

    bool registerHotKey(int id, int functionKey, Modifier modifier) override;
    void unregisterHotKey(int id) override { static_cast<void>(id); }
    bool isRegistered(int id) const override
    {
        static_cast<void>(id);
        return false;
    }

private:
    QString m_reason;
    bool m_logged = false;
};
