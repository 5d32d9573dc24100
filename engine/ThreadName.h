#pragma once

#include <string>

// Names the calling thread for debuggers, process listings and diagnostics
// ("glowmere-queue", "glowmere-beat", "glowmere-arp": at most 15 characters, as Linux
// allows); and reads the name back.
namespace ThreadName {
void set(const char *name);
std::string current();
} // namespace ThreadName
