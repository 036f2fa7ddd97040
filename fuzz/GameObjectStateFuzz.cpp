// Reads arbitrary bytes as a game object's save record. The first byte says whether the object
// saves its transform (bit 0), or that the record is the weapon manager's (bit 1), the special powers'
// (bit 2) or the local player's (bit 3); the rest is the record.
// Loading must never read outside the data.
#include "FuzzProperty.h"
#include "GameObjectStateFuzzObject.h"

#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"

#include <cstddef>
#include <cstdint>
#include <vector>

int FuzzGameObjectState(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > (1u << 16)) {
        return 0;
    }
    GlobalEventManager global;
    CLevel level;
    auto* zone = new CZone;
    zone->SetId(4);
    level.GetZoneManager()->AddZone(zone);

    std::vector<char> bytes(data + 1, data + size);
    CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    if ((data[0] & 8) != 0) {
        auto player = MakeFuzzPlayer();
        player->LoadState(stream);
        RequireProperty(stream.GetPosition() >= 0 && stream.GetPosition() <= stream.GetSize(),
                        "position inside the data");
        return 0;
    }
    if ((data[0] & 6) != 0) {
        FuzzWeapons weapons = MakeFuzzWeapons(level);
        if ((data[0] & 4) != 0) {
            weapons.powers->LoadState(stream);
        } else {
            weapons.manager->LoadState(stream);
        }
        RequireProperty(stream.GetPosition() >= 0 && stream.GetPosition() <= stream.GetSize(),
                        "position inside the data");
        weapons.powers.reset();
        weapons.manager.reset();
        level.SetObjectManager(nullptr);
        return 0;
    }
    auto object = MakeFuzzObject((data[0] & 1) != 0);
    object->LoadState(stream);
    RequireProperty(stream.GetPosition() >= 0 && stream.GetPosition() <= stream.GetSize(), "position inside the data");
    object->SetZone(nullptr);
    return 0;
}
