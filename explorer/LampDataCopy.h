#pragma once

#include "foundation/PlistValue.h"

// The lamp-data explorer's readable copies of the engine's lamp records.
namespace LampDataCopy {

// A copy of `lamp` (sharing its values) made readable: "powerstate" "YES"/"NO" in
// place of "onoff"; "group" and "location" as their labels; "warmth" as "<9000 - n>
// kelvin"; "colour" and "brightness" as whole numbers, "saturation" as 255 minus the
// whiteness; "tags" as their labels joined by ", " (left out when none has one); and
// without "MAC", "capabilities", "service" and "socket".
PlistDict displayCopyOfLamp(const PlistDict &lamp);

// {"Lights": {label: display copy}} for `lamps` in order; a later lamp with the same
// label takes the place of an earlier one.
PlistDict explorerDictionary(const PlistArray &lamps);

} // namespace LampDataCopy
