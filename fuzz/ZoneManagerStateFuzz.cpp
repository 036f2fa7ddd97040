// Reads arbitrary bytes as the zone manager's part of a level checkpoint: zones (with their objects and
// spawn points), portals and objects outside zones. Loading must never read outside the data, and the level
// must still run a frame and tear down afterwards.
#include "FuzzProperty.h"
#include "ZoneManagerStateFuzzWorld.h"

#include <cstddef>
#include <cstdint>
#include <vector>

int FuzzZoneManagerState(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    ZoneManagerFuzzWorld world;
    std::vector<char> bytes(data, data + size);
    CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    world.GetZones().LoadState(stream);
    RequireProperty(stream.GetPosition() >= 0 && stream.GetPosition() <= stream.GetSize(), "position inside the data");
    world.GetLevel().Update(16);
    return 0;
}
