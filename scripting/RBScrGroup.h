#pragma once

#include "scripting/RBScrLamp.h"

#include <QList>

#include <memory>

// A script's group: a group, location, tag or all-lamps strip of the panel, with the
// lamps of its members that have a strip on the panel.
class RBScrGroup final : public ScriptingStrip
{
public:
    RBScrGroup(LampControlStrip *strip, QList<std::shared_ptr<RBScrLamp>> lamps)
        : ScriptingStrip(strip), m_lamps(std::move(lamps))
    {
    }

    const QList<std::shared_ptr<RBScrLamp>> &lamps() const { return m_lamps; }

private:
    QList<std::shared_ptr<RBScrLamp>> m_lamps;
};
