// Reads arbitrary bytes as the multiplayer profile's payload into small unlock tables. Nothing is read past
// the payload, and what is written back has exactly the tables' rows.
#include "FuzzProperty.h"

#include "Data/CDataStream.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentMPUnlockTableItems.h"
#include "Objects/Records/CComponentMPUnlockTablePresets.h"
#include "Objects/Records/CComponentMPUnlockTableWeapons.h"

#include <cstddef>
#include <cstdint>

int FuzzMpProfile(const uint8_t* data, std::size_t size) {
    if (size > 4096) {
        return 0;
    }
    GameMpManager manager;
    CComponentMPUnlockTableWeapons weapons;
    weapons.weapons.resize(3);
    manager.LoadUnlockTable(&weapons, 0);
    CComponentMPUnlockTableItems items;
    items.items.resize(10);
    manager.LoadUnlockTable(&items, 10);
    CComponentMPUnlockTablePresets presets;
    presets.presets.resize(2);
    manager.LoadPresetsTable(&presets);

    // The payload alone in a stream of its own size, so that a read past it would be seen.
    CDataStream stream(static_cast<int>(size));
    stream.WriteBytes(data, static_cast<int>(size));
    const bool read = manager.ReadMpProfile(stream, static_cast<int>(size));
    RequireProperty(read == (size >= static_cast<std::size_t>(GameMpManager::kProfileHeaderBytes)),
                    "a payload with its header is read");
    CDataStream written(GameMpManager::kProfileCapacity);
    manager.WriteMpProfile(written);
    RequireProperty(written.GetSize() == GameMpManager::kProfileHeaderBytes + 2, "fifteen rows take two bytes");
    return 0;
}
