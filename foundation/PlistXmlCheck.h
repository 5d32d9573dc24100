#pragma once

#include "foundation/PlistFile.h"

// A cheap scan of XML property-list text before the parser sees it: refuses document
// type declarations with an internal subset and entity declarations, and nesting or
// element counts beyond `limits`. Empty when the text may be parsed; otherwise the
// reason.
QString checkXmlPlist(const QByteArray &bytes, const PlistReadLimits &limits);
