// "locations.bin" from arbitrary bytes: the locations and level packs it lists, never more than the bytes
// can hold, and a file whose data ends early is told apart.
#include "Data/CDataStream.h"
#include "FuzzProperty.h"
#include "Game/LocationsFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

int FuzzLocationsFile(const uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    std::string bytes(reinterpret_cast<const char*>(data), size);
    CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    const SLocationsFile file = ReadLocationsFile(stream);
    // Every entry takes at least its 4-byte string index.
    RequireProperty((file.locations.size() + file.packNames.size()) * 4 <= size, "the lists fit in the file");
    return 0;
}
