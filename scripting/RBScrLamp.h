#pragma once

#include "scripting/ScriptingStrip.h"

// A script's lamp: a lamp or zone strip of the panel.
class RBScrLamp final : public ScriptingStrip
{
public:
    using ScriptingStrip::ScriptingStrip;
};
