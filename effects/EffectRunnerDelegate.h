#pragma once

#include "colour/WarmthColour.h"

#include <QVariant>

// The receiver of an effect runner's colours: a control strip playing an effect on its
// lamps, or the effect editor's preview. Implementers derive from QObject as well, so
// that a runner never calls one that has gone.
class EffectRunnerDelegate
{
public:
    virtual ~EffectRunnerDelegate() = default;

    // One step's colour, with the runner's user info. A colour with alpha 0 means that
    // no node has been reached yet.
    virtual void effectRunnerHasColourForUserInfo(const WarmthColour &colour, const QVariant &userInfo) = 0;
};
