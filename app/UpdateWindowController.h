#pragma once

#include <QObject>

class UserDefaults;

// The update checker. For now it only registers its setting; it never reaches the
// network.
class UpdateWindowController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateWindowController)

public:
    // Registers "automaticUpdateCheck".
    explicit UpdateWindowController(UserDefaults &defaults, QObject *parent = nullptr);
    ~UpdateWindowController() override;
};
