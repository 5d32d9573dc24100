#pragma once

// What the preset tests share: preset records built from captured strips.
#include "foundation/PlistValue.h"

namespace PresetTest {

inline PlistDict presetOf(const QString &name, const PlistArray &strips)
{
    PlistDict preset;
    preset.insert(QStringLiteral("name"), name);
    preset.insert(QStringLiteral("strips"), strips);
    preset.insert(QStringLiteral("ID"), QStringLiteral("20240101120000"));
    return preset;
}

inline PlistArray flags(std::initializer_list<bool> values)
{
    PlistArray array;
    for (bool value : values)
        array.append(value);
    return array;
}

} // namespace PresetTest
