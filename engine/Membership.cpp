/*
 * Picks one of two function-local tables, built once on first use, so the returned reference stays
 * valid between calls.
 */
#include "engine/Membership.h"

#include "engine/RecordKeys.h"

using namespace Qt::StringLiterals;

const MembershipKeys &membershipKeys(Membership kind)
{
    static const MembershipKeys group{u"group"_s, RecordKeys::groupGuidKey, RecordKeys::groupKey};
    static const MembershipKeys location{u"location"_s, RecordKeys::locationGuidKey, RecordKeys::locationKey};
    return kind == Membership::Group ? group : location;
}
