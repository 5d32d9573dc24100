// Fuzz target: colours in the older non-keyed archive form, as effect records without
// an archive version hold them.
#include "colour/WarmthColour.h"
#include "foundation/TypedStream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    TypedStream::readColour(bytes);
    WarmthColour::colourUsingOldArchive(bytes);
    return 0;
}
