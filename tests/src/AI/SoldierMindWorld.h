#pragma once

#include "AI/CAIComponent.h"
#include "Level/CPatrolPointObject.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Math/GameRandom.h"
#include "Objects/Records/CComponentAI.h"
#include "Objects/Records/CComponentAI_Config.h"
#include "Objects/Records/CComponentActorsCollision.h"
#include "Objects/Records/CComponentAwareness.h"
#include "Objects/Records/CComponentGroundNavigation.h"
#include "Objects/Records/CComponentNPC.h"
#include "Player/TDamageInfo.h"

#include "tests/src/Navigation/NavMeshShapes.h"
#include "tests/src/Navigation/StaticWorld.h"

#include "tests/src/AI/AITestWorld.h"

namespace tests {

using vantor::core::vector3df;

// A walkable test level for soldiers with a mind: the U-shaped navigation mesh round a block, a player of team 1
// far away, and soldiers of team 3 that see ahead of them.
class SoldierMindTest : public tests::StaticWorld<AIWorldTest> {
protected:
    void SetUp() override {
        AIWorldTest::SetUp();
        SetRandomSeed(7);
        CAwarenessComponent::SeedRandomStream(1);
        level.GetZoneManager()->AddZone(&zone);
        zone.AddActiveRef();
        // The U of seven squares round the block at x 0 to 20, y 10 to 20.
        zone.SetNavMesh(navshapes::Resolved(navshapes::UCorridor()));
        walking.arrivalDistance = 0.3f;
        walking.acceleration = 20.0f;
        walking.turnSpeed = 360.0f;
        walking.cornerBend = 1.0f;
        sight.team = 3;
        sight.enemyMask = 1 << 1;
        sight.viewRange = 15.0f;
        sight.viewAngle = 90.0f;
        sight.alertedViewRange = 30.0f;
        sight.alertedViewAngle = 180.0f;
        sight.instantNoticeDistance = 10.0f;
        sight.noticingTimeMs = 100;
        sight.eyeHeightPercent = 80.0f;
        capsule.radiusScale = 0.5f;
        capsule.heightScale = 2.0f;
        player->SetTeam(1);
        player->SetPosition({200.0f, 200.0f, 0.0f});
        AddComponent(*player, COMPONENT_ACTORS_COLLISION, &capsule);
    }
    // A soldier of team 3 on the mesh: awareness, NPC, ground navigation and its mind with the data given
    // and, unless negative, patrol point patrolId as its configuration.
    CGameObject& Soldier(const vector3df& position, int32_t patrolId, const CComponentAI& data = {},
                         const CComponentNPC* npcData = nullptr) {
        CGameObject& object = MakeObject(80);
        object.SetTargetClass(3);
        object.SetTargetKindMask(1u << 1);
        object.SetTeam(3);
        object.SetPosition(position);
        Healthy(object);
        AddComponent(object, COMPONENT_ACTORS_COLLISION, &capsule);
        AddComponent(object, COMPONENT_AWARENESS, &sight);
        AddComponent(object, COMPONENT_NPC, npcData != nullptr ? &Keep(*npcData) : nullptr);
        AddComponent(object, COMPONENT_GROUND_NAVIGATION, &walking);
        auto* mind = AddComponent<CAIComponent>(object, CAIComponent::kTypeId, &Keep(data));
        if (patrolId != kNoPatrol) {
            auto* config = new CComponentAI_Config;
            config->value = patrolId;
            mind->SetConfiguration(config, true, nullptr);
        }
        object.Init(&zone);
        object.SetActive(true);
        object.LoadSceneNode();
        Subscribe(object);
        level.PreUpdate();
        return object;
    }
    static CAIComponent& Mind(const CGameObject& object) {
        return *static_cast<CAIComponent*>(object.GetComponent(CAIComponent::kTypeId));
    }
    static CPatrolPointObject PatrolPoint(CZone* owner, int32_t id, const vector3df& position, int32_t next) {
        CPatrolPointObject point;
        point.SetId(id);
        point.SetPosition(position);
        if (next >= 0) {
            point.SetLinks({CContainerLink{next}});
        }
        point.Init(owner);
        return point;
    }
    // Patrol points 1, 2 and 3 along the bottom of the U and up its east side.
    void PatrolChain() {
        zone.AddPatrolPoint(PatrolPoint(&zone, 1, {8.0f, 5.0f, 0.0f}, 2));
        zone.AddPatrolPoint(PatrolPoint(&zone, 2, {25.0f, 5.0f, 0.0f}, 3));
        zone.AddPatrolPoint(PatrolPoint(&zone, 3, {25.0f, 15.0f, 0.0f}, -1));
    }
    // The soldier's whole frame: its awareness, NPC, navigation and mind.
    void Frame(CGameObject& soldier) {
        soldier.Update(33);
        Events();
    }
    static TDamageInfo Damage(float amount, CGameObject* source) {
        TDamageInfo damage;
        damage.amount = amount;
        damage.source = source;
        return damage;
    }

    static constexpr int32_t kNoPatrol = -100;
    CComponentGroundNavigation walking;
    CComponentAwareness sight;
    CComponentActorsCollision capsule;
    CZone& zone = *new CZone;
};

} // namespace tests
