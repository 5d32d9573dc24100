#pragma once

#include "colour/PopoverInterface.h"
#include "foundation/WeakDelegate.h"

#include <QObject>

// The owner of the schedules. For now it holds no schedules: nothing needs location
// services, and there is nothing to store at quit.
class ScheduleManager final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScheduleManager)

public:
    explicit ScheduleManager(QObject *parent = nullptr) : QObject(parent) {}

    // Whether a schedule follows sunrise or sunset, so that the position is needed.
    bool requiresLocationManager() const { return false; }
    // Stores the schedules.
    void saveActions() {}
    // The shared colour-picker pop-over that the schedule editor's colour well shows.
    void setColourwellPopover(WeakDelegate<PopoverInterface> popover) { m_colourwellPopover = popover; }

private:
    WeakDelegate<PopoverInterface> m_colourwellPopover;
};
