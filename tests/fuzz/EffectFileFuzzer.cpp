// Fuzz target: effect files, read within the effect store's bound, then unpacked and
// decoded node by node as the effects runner and editor do.
#include "effects/EffectRecord.h"
#include "foundation/PlistFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    PlistReadLimits limits;
    limits.maxBytes = 1024 * 1024;
    const PlistReadResult read = PlistFile::parse(bytes, limits);
    if (!read.ok() || !read.value.isDict())
        return 0;
    const PlistDict record = read.value.toDict();
    EffectRecord::unpackedEffect(record);
    EffectRecord::decodedNodes(record);
    EffectRecord::runningEffect(record);
    return 0;
}
