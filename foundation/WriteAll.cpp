/*
 * Loops over write(2), which may take only part of a buffer, and advances past the part taken
 * until nothing is left.
 */
#include "foundation/WriteAll.h"

#include <cerrno>
#include <unistd.h>

void writeAllToDescriptor(int descriptor, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}
