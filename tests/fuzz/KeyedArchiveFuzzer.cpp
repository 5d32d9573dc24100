// Fuzz target: keyed archives, as a colour dropped on a well or stored in an effect
// node arrives.
#include "colour/WarmthColour.h"
#include "foundation/KeyedArchive.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    KeyedArchive::unarchivedDictionary(bytes);
    WarmthColour::colourUsingArchivedColour(bytes);
    return 0;
}
