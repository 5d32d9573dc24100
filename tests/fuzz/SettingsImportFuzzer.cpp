// Fuzz target: settings files chosen for an import, read within the default bound and
// checked whole, as Import Settings… does before it stores anything.
#include "foundation/PlistFile.h"
#include "settings/SettingsFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const PlistReadResult read = PlistFile::parse(bytes);
    if (!read.ok())
        return 0;
    const SettingsFile::ImportCheck check = SettingsFile::checkImport(read.value);
    // What the check lets through must be storable, and nothing when it refuses.
    if (!check.error.isEmpty() ? !check.accepted.isEmpty() : !PlistFile::checkWritable(check.accepted).isEmpty())
        std::abort();
    return 0;
}
