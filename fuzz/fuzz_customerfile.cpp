// Any bytes as "kunden.json": reading is all or nothing, and whatever is read writes back unchanged.
#include "model/Profile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto profiles = lumen::decodeProfiles(bytes);
    if (!profiles)
        return 0;
    const QByteArray written = lumen::encodeProfiles(*profiles);
    const auto again = lumen::decodeProfiles(written);
    if (!again || *again != *profiles)
        std::abort();
    if (lumen::encodeProfiles(*again) != written)
        std::abort();
    return 0;
}
