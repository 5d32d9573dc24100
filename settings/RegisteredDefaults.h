#pragma once

#include "foundation/PlistValue.h"

class UserDefaults;

// The default settings registered at every start. They live only in the store's
// registered domain, so each applies while the user has stored no value of their own,
// and none of them is ever written to the settings file.
namespace RegisteredDefaults {

// The main controller's defaults. A few are registered as text; their readers take
// them as numbers.
PlistDict applicationDefaults();
// The update checker registers its own default (UpdateWindowController).

void registerApplicationDefaults(UserDefaults &defaults);

// Lowers a stored "verbosity" of 2 or more to 1, so that detailed and per-packet
// traces never outlive the run that asked for them. A level below 2, or none, is left
// as it is. Runs at each start, before anything logs.
void capStoredVerbosity(UserDefaults &defaults);

} // namespace RegisteredDefaults
