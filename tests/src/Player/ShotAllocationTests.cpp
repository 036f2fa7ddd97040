// Once the pools and event queues have been used, a shot allocates nothing: taking it from its pool,
// firing, every flight step and its tests, the damage to a target, the impact and the return to the pool.
//
// Allocations are counted at the engine's allocation hook (tests/support/AllocationCounter.h);
// builds that send every allocation to the system heap bypass that hook, and there the test is skipped.
#include "Events/EventIds.h"
#include "Level/CZone.h"
#include "Objects/Records/CComponentProjectile.h"
#include "Player/CProjectileComponent.h"

#include "ProjectileTestWorld.h"
#include "tests/support/AllocationCounter.h"
#include "vantor/memory/VantorAlloc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

class ShotAllocationTest : public tests::ProjectileWorldTest {
protected:
    void SetUp() override {
        ProjectileWorldTest::SetUp();
        zone.AddActiveRef();
        // The world's event log keeps a copy of every hit, which would count as the shots' allocations.
        global.RemoveReceiver(EVENT_TARGET_HIT, &events);
        global.Update();
    }
    void TearDown() override {
        for (const std::unique_ptr<CGameObject>& object : objects) {
            object->SetZone(nullptr);
        }
        ProjectileWorldTest::TearDown();
    }

    // Only a shooter in an active zone hurts.
    CZone zone;
};

TEST_F(ShotAllocationTest, ShotsAfterTheFirstFewAllocateNothing) {
    if (!vantor::memory::usesMemoryPools()) {
        GTEST_SKIP() << "this build sends allocations to the system heap, past the counted hook";
    }
    const struct {
        const char* name;
        bool instant;
        bool explosive;
    } kinds[] = {{"flying", false, false}, {"hitscan", true, false}, {"explosive", false, true}};
    for (const auto& kind : kinds) {
        CComponentProjectile data = Bullet();
        data.InstantTravel = kind.instant;
        data.ExplosionDamage = kind.explosive ? 5.0f : 0.0f;
        data.ExplosionRadius = 3.0f;
        data.Speed = 1000.0f;
        // The dummy outlives every shot: its death is not a shot's cost.
        BuildLibrary(data, 1e6f);
        MakeWideFloor(-1.0f);
        CGameObject& shooter = MakeObject();
        shooter.SetTeam(1);
        shooter.SetZone(&zone);
        CGameObject& dummy = TakeDummy({0, 10, -1});
        dummy.SetTeam(2);
        const std::vector<CGameObject*> targets{&dummy};
        const auto shoot = [&](int i) {
            CProjectileComponent& shot = TakeShot();
            const float x = static_cast<float>(i % 10) * 0.1f - 0.5f;
            shot.Fire({x, 0, 1}, {x, 30, -5}, 2, &shooter, 3, 10000.0f, -1, 1.0f, 0, 0, 0);
            Fly(shot, 33, 100, targets);
        };
        for (int i = 0; i < 10; ++i) {
            shoot(i);
        }
        const float healthBefore = dummy.GetHealth();
        const std::uint64_t before = tests::CountedAllocations();
        for (int i = 0; i < 20; ++i) {
            shoot(i);
        }
        EXPECT_EQ(tests::CountedAllocations() - before, 0u) << kind.name;
        EXPECT_LT(dummy.GetHealth(), healthBefore) << kind.name << ": the shots hit";
        EXPECT_EQ(ObjectsInUse(kShot), 0) << kind.name;
        dummy.ReturnToPool();
    }
}

} // namespace
