/*
 * Wraps the pthread naming calls, whose setter takes only a name on Apple systems and also a
 * thread elsewhere.
 */
#include "engine/ThreadName.h"

#include <pthread.h>

namespace ThreadName {

void set(const char *name)
{
#if defined(__APPLE__)
    pthread_setname_np(name);
#else
    pthread_setname_np(pthread_self(), name);
#endif
}

std::string current()
{
    char name[64] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof name) != 0)
        return {};
    return name;
}

} // namespace ThreadName
