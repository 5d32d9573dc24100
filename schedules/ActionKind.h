#pragma once

// The kind of a schedule, stored as an integer under "action". Kinds 4 to 6 are timed
// and described but never carried out; any other value is neither.
enum class ActionKind : int {
    OnAndOff = 0,     // switch on at the on time, off again at the off time
    On = 1,           // switch on at the on time
    Off = 2,          // switch off at the off time
    ChangeColour = 3, // set colour and brightness at the on time
    Listen = 4,       // start listening at the on time, stop at the off time
    FalseDawn = 5,    // at the on time
    FalseDusk = 6,    // at the off time
    Preset = 7,       // recall a preset at the on time
    Effect = 8,       // start an effect at the on time
};

inline constexpr int ActionKindCount = 9;

// Which of a schedule's two times a kind uses.
struct ActionKindTimes
{
    bool start = false;
    bool end = false;
};

inline constexpr ActionKindTimes timesUsedBy(int kind)
{
    switch (kind) {
    case 0:
    case 4:
        return {true, true};
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
        return {true, false};
    case 2:
    case 6:
        return {false, true};
    default:
        return {};
    }
}
