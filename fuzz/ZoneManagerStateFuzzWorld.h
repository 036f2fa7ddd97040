#pragma once

// The world whose checkpoint record the zone-manager fuzz target reads, shared with its seed writer: a level
// with two zones (ids 1 and 2), each with two objects whose components read what the data says (the
// game-object fuzz target's object) and a spawn point, two portals between them, an object outside zones,
// and a library whose template 2013 builds the objects a record recreates.
#include "GameObjectStateFuzzObject.h"

#include "Data/CDataStream.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/CSpawnPointObject.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Level/CZonePortal.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/RegisterComponentRecords.h"

#include "tools/objects/CObjectLibraryWriter.h"

#include <memory>
#include <string>
#include <vector>

class ZoneManagerFuzzWorld {
public:
    ZoneManagerFuzzWorld() {
        static const bool registered = [] {
            RegisterComponentRecords();
            return true;
        }();
        (void)registered;
        CObjectLibraryWriter writer;
        writer.AddTemplate(CZone::kRecreatedObjectTemplate).Add(CComponentBase{}, true);
        const std::string bytes = writer.Build();
        std::vector<char> copy(bytes.begin(), bytes.end());
        CDataStream stream(copy.data(), static_cast<int>(copy.size()), false);
        m_library = std::make_unique<CGameObjectManager>(0, stream);
        m_level.SetObjectManager(m_library.get());

        CZoneManager& zones = *m_level.GetZoneManager();
        for (int32_t zoneId : {1, 2}) {
            auto* zone = new CZone;
            zone->SetId(zoneId);
            zones.AddZone(zone);
            for (int32_t objectId : {zoneId * 10, zoneId * 10 + 1}) {
                CGameObject* object = MakeFuzzObject(false).release();
                // The placement gives the id again whenever the object is initialised.
                auto* placement = new CComponentBase;
                placement->id = objectId;
                placement->savesTransform = objectId % 2 == 0;
                object->ApplyBaseRecord(placement, true);
                object->SetZone(zone);
            }
            zone->AddSpawnPoint(new CSpawnPointObject);
        }
        for (int32_t portalId : {5, 6}) {
            auto record = std::make_unique<CTemplatePortal>();
            record->id = portalId;
            record->zoneAId = 1;
            record->zoneBId = 2;
            record->width = 2;
            record->height = 2;
            auto portal = std::make_unique<CZonePortal>();
            portal->SetTemplate(std::move(record));
            zones.AddPortal(std::move(portal));
        }
        CGameObject* outside = MakeFuzzObject(false).release();
        auto* placement = new CComponentBase;
        placement->id = 30;
        outside->ApplyBaseRecord(placement, true);
        zones.AddGlobalObject(outside);
        zones.OnLevelLoaded();
    }

    CLevel& GetLevel() { return m_level; }
    CZoneManager& GetZones() { return *m_level.GetZoneManager(); }

private:
    GlobalEventManager m_global;
    std::unique_ptr<CGameObjectManager> m_library;
    CLevel m_level;
};
