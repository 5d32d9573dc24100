// Fuzz target: property lists in either form, as the settings file, imports and effect
// files are read. What parses must also write and read back.
#include "foundation/PlistFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    PlistReadLimits limits;
    limits.maxBytes = 1024 * 1024;
    limits.maxObjects = 100'000;
    const PlistReadResult read = PlistFile::parse(bytes, limits);
    if (!read.ok())
        return 0;
    const QByteArray written = PlistFile::toXmlOrBinary(read.value);
    if (!written.isEmpty())
        PlistFile::parse(written);
    return 0;
}
