#pragma once

#include "foundation/PlistFile.h"

#include <functional>
#include <memory>

// Conversion between PlistValue and libplist's node trees, for PlistFile.
namespace PlistNodes {

struct NodeDeleter {
    void operator()(void *node) const;
};
// An owned libplist tree (plist_t is a void pointer).
using NodePtr = std::unique_ptr<void, NodeDeleter>;

enum class DateForm { Exact, WholeSeconds };

// A libplist tree for `value`, or null with `error` set: what the readers here would
// refuse under `limits` is not written. Containers deeper than its depth are refused,
// which also ends a value that contains itself, and so are more values than its object
// count (counted as the readers count them, keys aside) and text holding U+0000.
// `xmlUnfit` is set when some text holds a character that written XML cannot carry: a
// C0 control other than tab and line feed (XML readers read a raw carriage return as a
// line feed), U+FFFE or U+FFFF.
NodePtr fromValue(const PlistValue &value, DateForm dates, const PlistReadLimits &limits, QString *error,
                  bool *xmlUnfit = nullptr);

// Calls `visit` with each element of a libplist array, or each key and value of a
// dictionary, in order, until it answers false.
void forEachElement(void *array, const std::function<bool(void *item)> &visit);
void forEachEntry(void *dictionary, const std::function<bool(const char *key, void *item)> &visit);

// The value of a parsed tree, walked within `limits`. With `uidDictionaries` a
// dictionary holding only an integer "CF$UID" reads as a UID (the XML form of one).
PlistReadResult toValue(void *node, const PlistReadLimits &limits, bool uidDictionaries);

} // namespace PlistNodes
