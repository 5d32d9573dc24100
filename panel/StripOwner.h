#pragma once

#include "foundation/PlistValue.h"

#include <QPointF>
#include <QString>

class LampControlStrip;

// The control window's controller as a control strip calls it. Implementers derive
// from QObject as well, so that a strip can tell when its owner has gone.
class StripOwner
{
public:
    virtual ~StripOwner() = default;

    // Applies `settings` to the strip of every member lamp of the group, location or
    // tag `groupID` without acting, and puts each of them under embargo.
    virtual void sendSettingsToStripsInGroup(const PlistDict &settings, const QString &groupID) = 0;
    // Brings the effects window to the front.
    virtual void showEffectsManager() = 0;
    // Refills the schedule editor's target pop-up after a rename.
    virtual void populateLampsPopUp() = 0;

    // The user drags `strip` by its handle; `point` is the mouse in the strip
    // container's coordinates.
    virtual void viewDidBeginDragging() = 0;
    virtual void changePositionOfStripBasedOnPoint(LampControlStrip *strip, QPointF point) = 0;
    virtual void viewDidFinishDragging() = 0;
};
