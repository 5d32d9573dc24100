// A lamp's version record: vendor, product, version and what it can show.
#include "engine/EngineRoom.h"

// Placeholder: a lamp's DEVICE_STATEVERSION.
void EngineRoom::addVendorProductVersionToLampWithID(quint32, quint32, quint32, const QString &) {}
