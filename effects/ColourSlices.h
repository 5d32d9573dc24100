#pragma once

#include "colour/WarmthColour.h"

#include <QList>

// The colours one effect cycle is cut into, index 0 at the start of the cycle: one per
// step when the effect plays, one per pixel column when it is drawn.
using ColourSlices = QList<WarmthColour>;
