#pragma once

// The world of the health component's tests: the object model's test world with the player's behaviours
// registered, a player host whose clock, bullet time and settings the test sets, a fixed seed, and a
// listening component that records and may answer the health component's messages.
#include "Anim/CAnimationComponent.h"
#include "Events/EventIds.h"
#include "Math/GameRandom.h"
#include "Objects/CCollisionComponent.h"
#include "Objects/Records/CComponentCollision.h"
#include "Objects/Records/CComponentHealth.h"
#include "Player/CHealthComponent.h"
#include "Player/IPlayerHost.h"
#include "Player/RegisterPlayerComponents.h"
#include "Player/TDamageInfo.h"

#include "tests/src/Anim/AnimatedObjectData.h"
#include "tests/src/Objects/ComponentWorldFixture.h"
#include "tools/objects/CollisionMeshWriter.h"

#include <functional>
#include <utility>
#include <vector>

namespace tests {

class TestPlayerHost : public IPlayerHost {
public:
    int32_t GetGameTime() const override { return time; }
    float GetBulletTimeScale() const override { return bulletTime; }
    int32_t GetDifficulty() const override { return difficulty; }
    bool AreAllWeaponsAvailable() const override { return allWeapons; }
    int32_t GetAimAssistLevel() const override { return aimAssistLevel; }
    bool IsFreeReload() const override { return freeReload; }
    int32_t GetFrameTime() const override { return frameTime; }
    bool IsFreePowers() const override { return freePowers; }
    bool AreAllPowersUnlocked() const override { return allPowers; }
    bool IsNoCollision() const override { return noCollision; }
    bool IsInvulnerable() const override { return invulnerable; }

    int32_t time = 0;
    int32_t frameTime = 0;
    int32_t aimAssistLevel = 1;
    float bulletTime = 1.0f;
    int32_t difficulty = 0;
    bool allWeapons = false;
    bool freeReload = false;
    bool freePowers = false;
    bool allPowers = false;
    bool noCollision = false;
    bool invulnerable = false;
};

// A component of the given type id that listens to the health component. It records each message with the
// record's amount (messages 10, 11, 13, 14), the veto flag as 1 or 0 (message 15 with the flag) or -1 (no
// parameter); react runs after the record, with the parameter.
class HealthListener : public IComponent {
public:
    HealthListener(CGameObject* owner, int32_t typeId) : IComponent(owner), m_typeId(typeId) {}

    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return m_typeId; }
    // Keeps listening while its object is paralysed.
    bool HasNoSaveState() const override { return false; }
    void OnMessage(int message, void* parameter) override {
        float value = -1.0f;
        if (parameter != nullptr && message == CHealthComponent::kMessageDead) {
            value = *static_cast<bool*>(parameter) ? 1.0f : 0.0f;
        } else if (parameter != nullptr) {
            value = static_cast<TDamageInfo*>(parameter)->amount;
        }
        heard.emplace_back(message, value);
        if (react) {
            react(message, parameter);
        }
    }
    // The message numbers heard, in order.
    std::vector<int> Messages() const {
        std::vector<int> numbers;
        for (const auto& entry : heard) {
            numbers.push_back(entry.first);
        }
        return numbers;
    }

    std::vector<std::pair<int, float>> heard;
    std::function<void(int, void*)> react;

private:
    int32_t m_typeId;
};

class HealthWorldTest : public ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        RegisterPlayerComponents();
        SetPlayerHost(&host);
        SetRandomSeed(20240611u);
        global.AddReceiver(EVENT_TARGET_HIT, &events);
        global.AddReceiver(EVENT_PARALYZE, &events);
        global.AddReceiver(EVENT_UNPARALYZE, &events);
        global.Update();
    }
    void TearDown() override {
        SetPlayerHost(nullptr);
        level.DestroyPools();
        ComponentWorldTest::TearDown();
    }

    // Health data of a maximum health and otherwise empty.
    static CComponentHealth HealthData(float maxHealth = 100.0f) {
        CComponentHealth data;
        data.maxHealth = maxHealth;
        return data;
    }
    // The object's new animation component, playing a database of clips of the given lengths (each from 0 ms).
    CAnimationComponent& AddAnimation(CGameObject& object,
                                      std::initializer_list<std::pair<const char*, int32_t>> clips) {
        return AddAnimation(object, std::vector<std::pair<const char*, int32_t>>(clips));
    }
    CAnimationComponent& AddAnimation(CGameObject& object, const std::vector<std::pair<const char*, int32_t>>& clips) {
        std::vector<SClipBounds> bounds;
        for (const auto& [name, length] : clips) {
            bounds.push_back({name, 0, length});
        }
        const std::string file = "clips" + std::to_string(++m_animationFiles) + ".bdae";
        WriteData(file, tools::WriteAnimationDatabase(ClipAnimation(bounds)));
        return *AddComponent<CAnimationComponent>(object, COMPONENT_ANIMATED, &Keep(AnimatedData(file)));
    }
    // An object of the data, in the world and active; an animated one gets its animation first.
    CHealthComponent& MakeHealthy(const CComponentHealth& data, CGameObject* on = nullptr) {
        CGameObject& object = on != nullptr ? *on : MakeObject();
        auto* health = AddComponent<CHealthComponent>(object, COMPONENT_HEALTH, &Keep(data));
        object.Init(nullptr);
        object.SetActive(true);
        return *health;
    }
    HealthListener& Listen(CHealthComponent& health, int32_t typeId = 50, bool hits = true, bool deaths = true) {
        auto* listener = new HealthListener(health.GetOwner(), typeId);
        health.GetOwner()->AddComponent(listener);
        if (hits) {
            health.AddHitListener(listener);
        }
        if (deaths) {
            health.AddDeathListener(listener);
        }
        return *listener;
    }
    // A record of damage without a hit test.
    static TDamageInfo Hit(float amount, int32_t kind = 0) {
        TDamageInfo damage;
        damage.amount = amount;
        damage.kind = kind;
        return damage;
    }
    // A static floor 4 wide around the origin at the height, in the physics world.
    void MakeFloor(float z) {
        WriteData("props/floor.col", WriteCollisionMesh({MakeFloorGroup("", 2.0f, z, 3)}));
        CComponentCollision& record = Keep(CComponentCollision{});
        record.modelFile = "props/floor.bdae";
        record.isStatic = true;
        CGameObject& floor = MakeObject(2);
        AddComponent<CCollisionComponent>(floor, COMPONENT_COLLISION, &record);
        floor.Init(nullptr);
        floor.LoadSceneNode();
    }
    int CountEvents(int32_t id) const {
        int count = 0;
        for (int32_t heard : events.ids) {
            count += heard == id ? 1 : 0;
        }
        return count;
    }

    TestPlayerHost host;
    EventLog events;

private:
    int m_animationFiles = 0;
};

} // namespace tests
