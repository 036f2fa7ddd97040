// Writes the seed corpus of the zone-manager fuzz target into the folder given as the argument: the record of
// its world as saved, and the same record after objects moved and were recreated.
#include "WriteSeed.h"
#include "ZoneManagerStateFuzzWorld.h"

#include <string>

namespace {

std::string SaveZoneManagerSeed(ZoneManagerFuzzWorld& world) {
    CDataStream stream(1024);
    world.GetZones().SaveState(stream);
    return std::string(stream.GetData(), static_cast<std::size_t>(stream.GetPosition()));
}

} // namespace

bool WriteZoneManagerStateSeeds(const std::filesystem::path& folder) {
    ZoneManagerFuzzWorld world;
    const std::string saved = SaveZoneManagerSeed(world);
    // Object 20 moves into zone 1 and a recreated object joins it: the record then moves and recreates.
    CZoneManager& zones = world.GetZones();
    if (CGameObject* moving = zones.FindObject(20)) {
        moving->SetZone(zones.FindZone(1));
    }
    if (CGameObject* recreated = world.GetLevel().AcquireObject(CZone::kRecreatedObjectTemplate)) {
        recreated->SetId(CGameObject::kRuntimeCreatedObjectId);
        recreated->SetZone(zones.FindZone(1));
    }
    for (CZone* zone : zones.GetZones()) {
        zone->ApplyPendingObjects();
    }
    const std::string moved = SaveZoneManagerSeed(world);
    return fuzzseeds::WriteSeed(folder, "record_saved", saved) && fuzzseeds::WriteSeed(folder, "record_moved", moved);
}
