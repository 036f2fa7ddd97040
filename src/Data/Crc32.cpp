/*
 * Turns null or empty input into 0 and leaves the rest to zlib's crc32.
 */
#include "Data/Crc32.h"

#include <zlib.h>

std::uint32_t Crc32(const void* bytes, int length) {
    if (bytes == nullptr || length <= 0) {
        return 0;
    }
    return static_cast<std::uint32_t>(crc32(0L, static_cast<const Bytef*>(bytes), static_cast<uInt>(length)));
}
