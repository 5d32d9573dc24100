#pragma once

#include "colour/WarmthColour.h"
#include "foundation/WeakDelegate.h"

// The receiver of the colour picker's changes: the colour well that opened it.
// Implementers derive from QObject as well, so that the picker can tell when its
// delegate has gone.
class ColourPickerDelegate
{
public:
    virtual ~ColourPickerDelegate() = default;

    // A colour the user has just picked, carrying the picker's white temperature.
    virtual void userHasPickedColor(const WarmthColour &colour) = 0;
};

// The shared colour picker as the colour wells see it. One picker serves every well;
// the well that opens it becomes its delegate. Implementers derive from QObject too.
class ColourPickerInterface
{
public:
    virtual ~ColourPickerInterface() = default;

    // The well that hears of the user's changes; empty while a well sets the picker up.
    virtual void setDelegate(WeakDelegate<ColourPickerDelegate> delegate) = 0;
    // Moves the picker's controls to `colour`.
    virtual void setColour(const WarmthColour &colour) = 0;
    // Shows the white-temperature wheel, as the whites button does.
    virtual void switchToWhitesMode() = 0;
    // Sets only the wheel's mode flag: nothing is redrawn, moved or reported.
    virtual void setPickingWhites(bool whites) = 0;
};
