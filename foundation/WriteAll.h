#pragma once

#include <cstddef>

// Writes all `size` bytes to the descriptor, retrying short and interrupted writes;
// gives up quietly on any other error (there is nowhere left to report it).
void writeAllToDescriptor(int descriptor, const char *data, std::size_t size);
