/*
 * Registers the update check's defaults in the given settings at construction and does nothing
 * more.
 */
#include "app/UpdateWindowController.h"

#include "app/RegisteredDefaults.h"

UpdateWindowController::UpdateWindowController(UserDefaults &defaults, QObject *parent)
    : QObject(parent)
{
    RegisteredDefaults::registerUpdateCheckDefaults(defaults);
}

UpdateWindowController::~UpdateWindowController() = default;
