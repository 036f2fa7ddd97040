#pragma once

#include "AI/CAIComponent.h"
#include "AI/CNPCComponent.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Math/GameRandom.h"
#include "Navigation/CCoverPoint.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/CThrowMotionComponent.h"
#include "Objects/Records/CComponentActorsCollision.h"
#include "Objects/Records/CComponentBuiltinCover.h"
#include "Objects/Records/CComponentGroundNavigation.h"
#include "Objects/Records/CComponentNPC.h"
#include "Objects/Records/CComponentAI.h"
#include "Objects/Records/CComponentNPC_Config.h"
#include "Objects/Records/CComponentTargetable.h"
#include "Player/CTargetableComponent.h"

#include "tests/src/Navigation/NavMeshShapes.h"
#include "tests/src/Navigation/StaticWorld.h"

#include "AITestWorld.h"
#include "tools/navigation/NavMeshBuilder.h"
#include "tools/objects/CObjectLibraryWriter.h"
#include "tools/objects/SoldierTemplates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tests {

using Box = std::pair<vantor::core::vector3df, vantor::core::vector3df>;

// Cover facings: the sheltered side of a point lies along its facing.
constexpr float kShelteredSouth = 180.0f;
constexpr float kShelteredNorth = 0.0f;

// A level of walls, a navigation mesh and cover points with the player in it, and soldiers to put there.
class SoldierLevelTest : public StaticWorld<AIWorldTest> {
protected:
    void SetUp() override {
        AIWorldTest::SetUp();
        SetRandomSeed(5);
        // The director's grenade tickets ready.
        ai->Reset();
        level.GetZoneManager()->AddZone(&zone);
        Capsule(*player);
        player->Init(nullptr);
        player->SetZone(&zone);
        // The grenade's template, in the level's object library.
        CObjectLibraryWriter writer;
        CComponentHealth health;
        health.maxHealth = 1.0f;
        writer.AddTemplate(kGrenade).Add(health, true);
        library = writer.BuildManager();
        level.SetObjectManager(library.get());
        grenade.grenadeTemplate = kGrenade;
        grenade.viewAngle = 120.0f;
        grenade.grenadeMinDistance = 2.0f;
        grenade.grenadeMaxDistance = 30.0f;
        grenade.meleeDamage = 7.0f;
    }
    // A level of walls over a floor, and a mesh over the floor from -40 to 40 with an island far away.
    void Level(const std::vector<Box>& walls) {
        BuildWorld(100.0f, 0, walls);
        NavMeshBuilder mesh;
        mesh.AddPolygon({{-40, -40, 0}, {40, -40, 0}, {40, 40, 0}});
        mesh.AddPolygon({{-40, -40, 0}, {40, 40, 0}, {-40, 40, 0}});
        mesh.AddPolygon({{60, 60, 0}, {70, 60, 0}, {70, 70, 0}}, 1);
        zone.SetNavMesh(navshapes::Resolved(mesh));
    }
    // A capsule 2 high of radius 0.5.
    void Capsule(CGameObject& object) {
        CComponentActorsCollision& collision = Keep(CComponentActorsCollision{});
        collision.radiusScale = 0.5f;
        collision.heightScale = 2.0f;
        AddComponent(object, COMPONENT_ACTORS_COLLISION, &collision);
    }
    // A soldier of kind 3 facing +Y with its AI, ground navigation and grenades, active in the zone.
    // With AI data the soldier fights (its mind runs the attack behaviours while it has a target).
    CNPCComponent& Soldier(const vantor::core::vector3df& position, const std::vector<std::string>& rows = {},
                           CComponentAI* aiData = nullptr) {
        CGameObject& object = Enemy(position, false);
        Capsule(object);
        if (!rows.empty()) {
            AddComponent(object, COMPONENT_STATE_SET, &Keep(States(rows)));
        }
        AddComponent(object, COMPONENT_GROUND_NAVIGATION, &Keep(tools::SoldierNavigation()));
        AddComponent<CAIComponent>(object, CAIComponent::kTypeId, aiData);
        auto* npc = AddComponent<CNPCComponent>(object, COMPONENT_NPC, &grenade);
        npc->CopyConfig(tools::SoldierConfig());
        object.Init(nullptr);
        object.SetZone(&zone);
        object.LoadSceneNode();
        object.SetActive(true);
        ai->AddActiveEnemy(&object);
        level.PreUpdate();
        return *npc;
    }
    // A cover point of the wall object at the position, its sheltered side along the facing angle.
    CCoverPoint& Cover(const vantor::core::vector3df& position, float angle, std::array<bool, 4> flags = {}) {
        CContainerCoverPoint entry;
        entry.position = position;
        entry.angle = angle;
        entry.flags = flags;
        points.push_back(std::make_unique<CCoverPoint>(&wall, static_cast<int32_t>(points.size())));
        points.back()->Setup(entry, vantor::core::matrix4(), vantor::core::matrix4(), vantor::core::vector3df(1.0f, 1.0f, 1.0f));
        return *points.back();
    }
    // The zone takes the waypoints (and owns them), then they link up.
    void AddWaypoints(std::initializer_list<CWayPointObject*> waypoints) {
        for (CWayPointObject* waypoint : waypoints) {
            zone.AddWaypoint(waypoint);
        }
        for (CWayPointObject* waypoint : waypoints) {
            waypoint->Init(&zone);
        }
    }
    // The player gets its ring of melee places, on the mesh.
    CTargetableComponent& PlayerWithMeleePlaces() {
        CComponentTargetable& record = Keep(CComponentTargetable{});
        record.activeAtStart = true;
        AddComponent(*player, COMPONENT_GROUND_NAVIGATION, &Keep(CComponentGroundNavigation()));
        auto* targetable = AddComponent<CTargetableComponent>(*player, COMPONENT_TARGETABLE, &record);
        player->Init(nullptr);
        player->SetZone(&zone);
        return *targetable;
    }
    // Lists the points made since the last listing.
    void ListCover() { zone.AddCoverPoints(points); }
    void TearDown() override {
        objects.clear();
        level.DestroyPools();
        level.SetObjectManager(nullptr);
        AIWorldTest::TearDown();
    }
    static CAIComponent& AI(const CNPCComponent& npc) {
        return *static_cast<CAIComponent*>(npc.GetOwner()->GetComponent(CAIComponent::kTypeId));
    }

    CZone zone;
    CGameObject& wall = MakeObject(7);
    std::vector<std::unique_ptr<CCoverPoint>> points;
    // Points the zone no longer lists.
    std::vector<std::unique_ptr<CCoverPoint>> retired;
    static constexpr int32_t kGrenade = 81;
    CComponentNPC grenade;
    std::unique_ptr<CGameObjectManager> library;
};

} // namespace tests
