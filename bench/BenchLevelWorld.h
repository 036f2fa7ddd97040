#pragma once

// The frame benchmarks' level: an engine device serving files from memory, the global event manager, a physics
// world with gravity, the scene manager and a level with one active current zone. The files go into the device
// (the object library as "gol.bin") before OpenLevel, which registers every component and makes the level, which
// reads its library as it is made.
#include "AI/RegisterAIComponents.h"
#include "Anim/RegisterAnimationComponents.h"
#include "Events/GlobalEventManager.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "Objects/RegisterObjectComponents.h"
#include "Physics/CPhysicsWorld.h"
#include "Player/RegisterPlayerComponents.h"
#include "Render/CVeskSceneManager.h"

#include "tests/support/MemoryFileDevice.h"

#include <memory>

namespace vesk::bench {

struct BenchLevelWorld {
    vantor::Ptr<tests::NullDriverDevice> device{new tests::NullDriverDevice};
    GlobalEventManager global;
    CPhysicsWorld physics;
    CVeskSceneManager scene{nullptr, nullptr, nullptr};
    std::unique_ptr<CLevel> level;
    CZone* zone = nullptr;

    BenchLevelWorld() { SetEngineDevice(device); }
    BenchLevelWorld(const BenchLevelWorld&) = delete;
    BenchLevelWorld& operator=(const BenchLevelWorld&) = delete;
    ~BenchLevelWorld() {
        if (level) {
            level->GetZoneManager()->Clear();
            level.reset();
        }
        SetSceneManager(nullptr);
        physics.DestroyWorld();
        ClearComponentRegistrations();
        SetEngineDevice(nullptr);
    }

    void OpenLevel() {
        ClearComponentRegistrations();
        RegisterComponentRecords();
        RegisterObjectComponents();
        RegisterAnimationComponents();
        RegisterAIComponents();
        RegisterPlayerComponents();
        physics.CreateWorld();
        physics.SetGravity({0.0f, 0.0f, -9.8f});
        SetSceneManager(&scene);
        level = std::make_unique<CLevel>();
        zone = new CZone;
        zone->AddActiveRef();
        level->GetZoneManager()->AddZone(zone);
        level->GetZoneManager()->SetCurrentZone(zone);
    }

    // An object of the template made in the zone, put into the world with its scene node, active at the point.
    CGameObject* Spawn(int32_t templateId, const vantor::core::vector3df& at) {
        CGameObject* object = level->GetObjectLibrary()->CreateObject(templateId, zone, nullptr);
        object->Init(zone);
        object->LoadSceneNode();
        object->SetActive(true);
        object->SetPosition(at);
        return object;
    }
};

} // namespace vesk::bench
