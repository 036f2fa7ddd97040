#pragma once

// The world of the shot tests: the health world with an effect library (pools "spark", "smoke", "trail"
// and "boom"), an object library of projectile, visual and impact templates whose pools the level
// fills, a recording sound manager that knows the sounds "s0" to "s9" as ids 0 to 9, a decal manager,
// a level camera, a floor in the physics world and damageable dummies with a body and a head.
#include "Level/CGameObjectPool.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentProjectile.h"
#include "Objects/Records/CComponentTargetable.h"
#include "Player/CGameCamera.h"
#include "Player/CProjectileComponent.h"
#include "Player/CTargetableComponent.h"
#include "tests/support/RecordingDecalManager.h"
#include "Render/CEffectsManager.h"
#include "Sound/CSoundManager.h"

#include "HealthTestWorld.h"
#include "tools/level/SamplePlayer.h"
#include "tools/objects/CObjectLibraryWriter.h"
#include "tools/render/EffectLibraryWriter.h"

#include <memory>
#include <string>
#include <vector>

namespace tests {

// Resolves "s0" to "s9" to ids 0 to 9 and records what it plays.
class ShotSoundRecorder : public CSoundManager {
public:
    int32_t GetSoundId(const std::string& name) const override {
        return name.size() == 2 && name[0] == 's' && name[1] >= '0' && name[1] <= '9' ? name[1] - '0' : -1;
    }
    int64_t PlaySound3D(int32_t soundId, const vantor::core::vector3df& /*position*/, int /*loop*/,
                        int /*flags*/) override {
        played.push_back(soundId);
        return static_cast<int64_t>(played.size());
    }
    std::vector<int32_t> played;
};

class ProjectileWorldTest : public HealthWorldTest {
protected:
    static constexpr int32_t kShot = 800;
    static constexpr int32_t kVisual = 801;
    static constexpr int32_t kImpact = 802;
    static constexpr int32_t kDummy = 803;
    // The surface kind of the floor.
    static constexpr int8_t kFloorSurface = 3;

    void SetUp() override {
        HealthWorldTest::SetUp();
        CProjectileComponent::ResetSerials();
        const std::string library = tools::WriteEffectLibrary({"spark", "smoke", "trail", "boom"});
        ASSERT_TRUE(effects.LoadLibrary(reinterpret_cast<const uint8_t*>(library.data()), library.size()));
        level.InitEffectPools();
        camera = new CGameCamera();
        level.SetCamera(std::unique_ptr<CGameCamera>(camera));
    }
    void TearDown() override {
        level.DestroyPools();
        level.SetObjectManager(level.GetObjectLibrary());
        library.reset();
        HealthWorldTest::TearDown();
    }

    // Shot data: a plain bullet of speed 100 units per second, 10 near and far, lifetime 10 s.
    static CComponentProjectile Bullet() {
        CComponentProjectile data;
        data.Speed = 100.0f;
        data.NearDamage = 10.0f;
        data.FarDamage = 10.0f;
        data.NearDistance = 1.0f;
        data.FarDistance = 2.0f;
        data.Lifetime = 10000;
        return data;
    }
    // Builds the object library: the shot template of the data, a visual object and an impact object,
    // and a dummy whose targetable has a body capsule (factor 1) and a head sphere at 3.0 (factor 3).
    // A dummy that keeps its corpse stays out of its pool when it dies, as a player does.
    void BuildLibrary(const CComponentProjectile& shot, float dummyHealth = 100.0f, bool keepCorpse = false) {
        // The pools of an earlier library go first: their objects were built from its templates.
        level.DestroyPools();
        level.InitEffectPools();
        CObjectLibraryWriter writer;
        writer.AddTemplate(kShot).Add(shot, true);
        writer.AddTemplate(kVisual).Add(States({"Fly", "End"}), true);
        writer.AddTemplate(kImpact).Add(HealthData(), true);
        CComponentHealth health = HealthData(dummyHealth);
        health.keepCorpse = keepCorpse;
        writer.AddTemplate(kDummy).Add(health, true).Add(tools::SampleDummyTargetable(), true);
        library = writer.BuildManager();
        level.SetObjectManager(library.get());
    }
    // A shot from its pool, with its projectile behaviour.
    CProjectileComponent& TakeShot() {
        CGameObject* object = level.AcquireObject(kShot);
        EXPECT_NE(object, nullptr);
        return *static_cast<CProjectileComponent*>(object->GetComponent(COMPONENT_PROJECTILE));
    }
    // A dummy from its pool at the position, its bodies in place and its events subscribed.
    CGameObject& TakeDummy(const vantor::core::vector3df& position) {
        CGameObject* dummy = level.AcquireObject(kDummy);
        EXPECT_NE(dummy, nullptr);
        dummy->SetPosition(position);
        static_cast<CTargetableComponent*>(dummy->GetComponent(COMPONENT_TARGETABLE))->UpdateBodies();
        dummy->EventManager::Update();
        global.Update();
        return *dummy;
    }
    // A static floor 100 wide around the origin at height z, of a surface kind.
    CGameObject& MakeWideFloor(float z, int8_t surface = kFloorSurface) {
        const std::string name = "props/wide" + std::to_string(++m_floors);
        WriteData(name + ".col", WriteCollisionMesh({MakeFloorGroup("", 50.0f, z, surface)}));
        CComponentCollision& record = Keep(CComponentCollision{});
        record.modelFile = (name + ".bdae").c_str();
        record.isStatic = true;
        CGameObject& floor = MakeObject(2);
        AddComponent<CCollisionComponent>(floor, COMPONENT_COLLISION, &record);
        floor.Init(nullptr);
        floor.LoadSceneNode();
        return floor;
    }
    // Runs the shot's object for frames of the given length while the shot flies, at most count frames;
    // delivers what was posted to the dummies and the global manager after each.
    int Fly(CProjectileComponent& shot, int frameMs = 33, int count = 1000,
            const std::vector<CGameObject*>& targets = {}) {
        int frames = 0;
        while (shot.IsActive() && frames < count) {
            shot.GetOwner()->Update(frameMs);
            for (CGameObject* target : targets) {
                target->Update(frameMs);
            }
            global.Update();
            ++frames;
        }
        return frames;
    }
    int32_t ObjectsInUse(int32_t templateId) const {
        const CGameObjectPool* pool = level.FindObjectPool(templateId);
        return pool != nullptr ? pool->GetInUseCount() : 0;
    }
    int32_t EffectsInUse(const char* name) const {
        return level.GetEffectPools()[static_cast<size_t>(level.FindEffectPool(name))].pool->GetInUseCount();
    }

    CEffectsManager effects;
    ShotSoundRecorder sound;
    tests::RecordingDecalManager decals;
    CGameCamera* camera = nullptr;
    std::unique_ptr<CGameObjectManager> library;

private:
    int m_floors = 0;
};

} // namespace tests
