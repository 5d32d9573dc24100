#pragma once

#include <cstdlib>
#include <memory>

// Owns what xcb hands over with malloc: replies, errors, lists of key codes.
struct XcbFree {
    void operator()(void *pointer) const { std::free(pointer); }
};
template <typename T>
using XcbPointer = std::unique_ptr<T, XcbFree>;
