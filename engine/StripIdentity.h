#pragma once

#include <QString>

// What the engine's group, location and tag administration asks of a control strip:
// whether it stands for a group of lamps, and the identifier of what it shows (a lamp's
// "id" for a lamp strip).
class StripIdentity
{
public:
    virtual ~StripIdentity() = default;
    // True for a group, location, tag or all-lamps strip.
    virtual bool isGroup() const = 0;
    virtual QString getID() const = 0;

protected:
    StripIdentity() = default;
    StripIdentity(const StripIdentity &) = default;
    StripIdentity &operator=(const StripIdentity &) = default;
};
