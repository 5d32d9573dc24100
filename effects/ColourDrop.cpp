/*
 * Creates the shared centre on first use and returns that same object afterwards.
 */
#include "effects/ColourDrop.h"

ColourDropCentre &ColourDropCentre::defaultCentre()
{
    static ColourDropCentre centre;
    return centre;
}
