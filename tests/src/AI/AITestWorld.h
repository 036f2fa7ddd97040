#pragma once

#include "AI/CAIController.h"
#include "AI/CAwarenessComponent.h"
#include "AI/CNPCComponent.h"
#include "Navigation/CNavMeshQuery.h"
#include "Navigation/CPool.h"
#include "Objects/Records/CComponentAIController.h"
#include "Objects/Records/CComponentHealth.h"
#include "Player/CHealthComponent.h"
#include "Player/RegisterPlayerComponents.h"

#include "tests/src/AI/AwarenessEntries.h"
#include "tests/src/Objects/ComponentWorldFixture.h"

#include <memory>

namespace tests {

// A running level's AI director over the component world: a player of kind 1 at the origin and enemies
// that target the player's kind, with health, awareness and an NPC behaviour.
class AIWorldTest : public ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        RegisterPlayerComponents();
        CAIController::ResetReservationIds();
        settings.values = {2, 1, 1000, 3, 500, 2};
        ai = std::make_unique<CAIController>(&settings);
        CGameObject& object = MakeObject(42);
        object.SetTargetClass(1);
        Healthy(object);
        MakePlayer(object);
        // A target that is not active is dropped by the NPCs.
        object.SetActive(true);
        player = &object;
    }
    void TearDown() override {
        objects.clear();
        // The static pool owns its blocks, so a query never given back is no leak a sanitizer sees.
        const CPool<CNavMeshQuery>& queries = GetNavMeshQueryPool();
        EXPECT_EQ(queries.GetFreeCount(), queries.GetCapacity()) << "every navigation query back in its pool";
        level.SetPlayer(nullptr);
        ai.reset();
        ComponentWorldTest::TearDown();
    }
    void Healthy(CGameObject& object) {
        CComponentHealth data;
        data.maxHealth = 100.0f;
        AddComponent<CHealthComponent>(object, COMPONENT_HEALTH, &Keep(data));
        object.SetHealth(100.0f);
    }
    // An enemy of kind 3 at the position, targeting the player's kind.
    CGameObject& Enemy(const vantor::core::vector3df& position, bool npc = true) {
        CGameObject& enemy = MakeObject(80);
        enemy.SetTargetClass(3);
        enemy.SetTargetKindMask(1u << 1);
        enemy.SetPosition(position);
        Healthy(enemy);
        AddComponent(enemy, COMPONENT_AWARENESS, nullptr);
        if (npc) {
            AddComponent(enemy, COMPONENT_NPC, nullptr);
        }
        return enemy;
    }
    static CAwarenessComponent& Awareness(const CGameObject& object) {
        return *static_cast<CAwarenessComponent*>(object.GetComponent(COMPONENT_AWARENESS));
    }
    static CNPCComponent* Npc(const CGameObject& object) {
        return static_cast<CNPCComponent*>(object.GetComponent(COMPONENT_NPC));
    }
    static void Kill(CGameObject& object) { static_cast<CHealthComponent*>(object.GetComponent(COMPONENT_HEALTH))->Kill(); }
    // Destroys an object made by MakeObject.
    void Destroy(CGameObject& object) {
        for (std::unique_ptr<CGameObject>& owned : objects) {
            if (owned.get() == &object) {
                owned.reset();
            }
        }
    }
    // Delivers the global manager's posted events to the log and returns it.
    EventLog& Events() {
        global.Update();
        return log;
    }
    void ListenFor(int32_t eventId) {
        global.AddReceiver(eventId, &log);
        global.Update();
    }

    CComponentAIController settings;
    std::unique_ptr<CAIController> ai;
    CGameObject* player = nullptr;
    EventLog log;
};

} // namespace tests
