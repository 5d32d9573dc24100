#pragma once

// What a control strip stands for. Groups, locations and tags are the group kinds; the
// all-lamps strip is a group strip whose identifier is "0".
enum class StripType : int {
    None = 0,
    Lamp = 1,
    Group = 2,
    Location = 3,
    Tag = 4,
    Zone = 5,
};

inline bool isGroupKind(StripType type)
{
    return type == StripType::Group || type == StripType::Location || type == StripType::Tag;
}
