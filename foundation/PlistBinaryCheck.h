#pragma once

#include "foundation/PlistFile.h"

// Validates the structure of a binary property list (bplist00) before the parser
// sees it: the trailer, the offset table, every reachable object's extent, object
// references in range and free of cycles, dates in range, and the nesting, object
// count and bytes the list expands to (shared objects counted at every use) within
// `limits`. Empty when the bytes may be parsed; otherwise the reason.
QString checkBinaryPlist(const QByteArray &bytes, const PlistReadLimits &limits);
