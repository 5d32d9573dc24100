#pragma once

#include <QString>

// Groups and locations are recorded, learnt and administered alike; this tells them apart.
enum class Membership { Group, Location };

struct MembershipKeys {
    QString noun;    // "group", "location", in log lines
    QString guidKey; // the GUID's key in the record ("groupguid", "locationguid")
    QString lampKey; // the record's key in a lamp record ("group", "location")
};

const MembershipKeys &membershipKeys(Membership kind);
