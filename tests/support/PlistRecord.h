#pragma once

#include "foundation/PlistValue.h"

#include <initializer_list>
#include <utility>

// A record written out in a test: record({{u"label"_s, u"Desk"_s}, {u"onoff"_s, true}}).
inline PlistDict record(std::initializer_list<std::pair<QString, PlistValue>> entries)
{
    PlistDict dict;
    for (const auto &[key, value] : entries)
        dict.insert(key, value);
    return dict;
}
