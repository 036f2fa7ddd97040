// Whether a destroyed vehicle or mech may come back at its placement: players, living vehicles and living mechs
// block it by their collision capsules; dead ones, inactive player slots and vehicles of another mode never do.
#include "AI/CActorsCollisionComponent.h"
#include "Multiplayer/CMPGameModeComponent.h"
#include "Multiplayer/RegisterMultiplayerComponents.h"
#include "Objects/Records/CComponentActorsCollision.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentMPGameMode.h"
#include "Player/RegisterPlayerComponents.h"

#include "tests/src/Multiplayer/ForwardingHost.h"
#include "tests/src/Objects/ComponentWorldFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vantor::core::vector3df;

// These sizes and their sums (1.5, 2 and 5.5) are exact in a float, so the tests can place objects
// at precisely the touching distance.
constexpr float kPlayerRadius = 0.5f;
constexpr float kVehicleRadius = 1.0f;
constexpr float kMechRadius = 1.0f;
constexpr float kMechHeight = 4.0f;

class SpawnClearanceTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        // The component types are registered before any helper calls AddComponent with a type id.
        RegisterPlayerComponents();
        RegisterMultiplayerComponents();
        host = std::make_unique<tests::ForwardingHost>();
    }
    void TearDown() override {
        // The host keeps pointers to the placed objects, so it goes before the base class tears
        // its world down.
        host.reset();
        ComponentWorldTest::TearDown();
    }

    // An object placed by the level at `spawn` with a capsule and a health of 100.
    CGameObject& Placed(const vector3df& spawn, float radius, float height) {
        CGameObject& object = MakeObject(50);
        CComponentBase& placement = Keep(CComponentBase{});
        placement.id = static_cast<int32_t>(objects.size()) + 100;
        placement.position = spawn;
        // The record fixes the placement that the clearance checks look at; a later SetPosition
        // moves the object but not this spot.
        object.ApplyBaseRecord(&placement, false);
        CComponentActorsCollision& capsule = Keep(CComponentActorsCollision{});
        capsule.radiusScale = radius;
        capsule.heightScale = height;
        AddComponent(object, COMPONENT_ACTORS_COLLISION, &capsule);
        CComponentHealth& health = Keep(CComponentHealth{});
        health.maxHealth = 100.0f;
        AddComponent(object, COMPONENT_HEALTH, &health)->Init();
        // Living means health above zero here; the tests kill an object by setting it to 0.
        object.SetHealth(100.0f);
        return object;
    }
    CGameObject& Vehicle(const vector3df& spawn) {
        CGameObject& vehicle = Placed(spawn, kVehicleRadius, 2.0f * kVehicleRadius);
        host->AddVehicle(&vehicle);
        return vehicle;
    }
    CGameObject& Mech(const vector3df& spawn) {
        CGameObject& mech = Placed(spawn, kMechRadius, kMechHeight);
        host->AddMech(&mech);
        return mech;
    }
    // Player slot's object (slot 5 is not active in the host's table) standing at the point.
    CGameObject& Player(int32_t slot, const vector3df& at) {
        CGameObject& object = Placed(at, kPlayerRadius, 2.0f);
        // Only the object is attached. Whether the slot is active stays as the host has it, which
        // the case with slot 5 relies on.
        host->GetPlayer(slot).gameObject = &object;
        return object;
    }

    std::unique_ptr<tests::ForwardingHost> host;
};

TEST_F(SpawnClearanceTest, RegistrationKeepsToTheModeAndStartsTheTimerIdle) {
    host->SetGameMode(2);
    Vehicle({0.0f, 0.0f, 0.0f});
    CGameObject& otherMode = Placed({10.0f, 0.0f, 0.0f}, kVehicleRadius, 2.0f);
    CComponentMPGameMode& onlyMode0 = Keep(CComponentMPGameMode{});
    // The mask holds mode n at bit n + 1: 1 << 1 admits mode 0 and 1 << 3 admits mode 2. The first
    // vehicle has no such component and is listed in any case.
    onlyMode0.modeMask = 1 << 1;
    AddComponent(otherMode, CMPGameModeComponent::kTypeId, &onlyMode0);
    host->AddVehicle(&otherMode);
    CGameObject& thisMode = Placed({20.0f, 0.0f, 0.0f}, kVehicleRadius, 2.0f);
    CComponentMPGameMode& withMode2 = Keep(CComponentMPGameMode{});
    withMode2.modeMask = 1 << 3;
    AddComponent(thisMode, CMPGameModeComponent::kTypeId, &withMode2);
    host->AddVehicle(&thisMode);

    ASSERT_EQ(host->GetVehicles().size(), 2u) << "the vehicle of another mode is not listed";
    EXPECT_EQ(host->GetVehicleIndex(&otherMode), -1);
    // The refused vehicle takes up no index, so this one follows directly after the first.
    EXPECT_EQ(host->GetVehicleIndex(&thisMode), 1);
    // -1 is the idle timer, one entry for each listed vehicle.
    EXPECT_EQ(host->GetVehicleRespawnTimers(), (std::vector<int32_t>{-1, -1}));
    Mech({30.0f, 0.0f, 0.0f});
    EXPECT_EQ(host->GetMechRespawnTimers(), (std::vector<int32_t>{-1}));
    EXPECT_FALSE(host->IsVehicleSpawnClear(2)) << "an index outside the list";
    EXPECT_FALSE(host->IsMechSpawnClear(-1));
}

TEST_F(SpawnClearanceTest, VehicleSpotIsBlockedByWhatStandsNearerThanTheRadii) {
    struct Case {
        const char* what;
        int32_t slot; // the player's slot, for a player
        int kind;     // 0 a player, 1 another vehicle, 2 a mech
        vector3df at;
        bool dead;
        bool clear;
    };
    // 0.5 + 1 = 1.5. A player at exactly this distance leaves the spot clear, so the comparison
    // for a vehicle's spot is strict; the last case shows the same for a mech at 2, the sum of 1 +
    // 1. The mech at height -2 blocks because its capsule rises 4 from its position and so passes
    // the spot at a distance of 1.5.
    const float touching = kPlayerRadius + kVehicleRadius;
    const Case cases[] = {
        {"a player at exactly the sum of the radii", 1, 0, {touching, 0.0f, 0.0f}, false, true},
        {"a player a little nearer", 1, 0, {touching - 0.01f, 0.0f, 0.0f}, false, false},
        {"an inactive slot's player on the spot", 5, 0, {0.0f, 0.0f, 0.0f}, false, true},
        {"a living vehicle on the spot", -1, 1, {1.0f, 0.0f, 0.0f}, false, false},
        {"a dead vehicle on the spot", -1, 1, {1.0f, 0.0f, 0.0f}, true, true},
        {"a living mech beside the spot", -1, 2, {1.5f, 0.0f, -2.0f}, false, false},
        {"a dead mech on the spot", -1, 2, {0.0f, 0.0f, 0.0f}, true, true},
        {"a mech whose capsule ends just short", -1, 2, {2.0f, 0.0f, 0.0f}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new host starts with empty lists, so blockers of earlier cases no longer count and the
        // vehicle under test has index 0 again.
        host = std::make_unique<tests::ForwardingHost>();
        CGameObject& vehicle = Vehicle({0.0f, 0.0f, 0.0f});
        // The vehicle leaves its own placement, so the blocker is the only thing that can stand
        // near the spot.
        vehicle.SetPosition({40.0f, 0.0f, 0.0f});
        CGameObject* blocker = nullptr;
        if (c.kind == 0) {
            blocker = &Player(c.slot, c.at);
        } else if (c.kind == 1) {
            // Placed far away and moved onto the spot below: a check that used the blocker's
            // placement instead of its current position would miss it.
            blocker = &Vehicle({80.0f, 0.0f, 0.0f});
        } else {
            blocker = &Mech({80.0f, 0.0f, 0.0f});
        }
        blocker->SetPosition(c.at);
        if (c.dead) {
            blocker->SetHealth(0.0f);
            // Makes sure that zero health really reads as dead, or the case would prove nothing
            // about dead blockers.
            ASSERT_TRUE(blocker->IsDead());
        }
        EXPECT_EQ(host->IsVehicleSpawnClear(0), c.clear);
    }
}

TEST_F(SpawnClearanceTest, AVehicleThatDroveOffBlocksOnlyWhereItStands) {
    Vehicle({0.0f, 0.0f, 0.0f});
    // Both vehicles share one placement, so each index asks about the same spot and only the
    // vehicle left out of the check differs.
    CGameObject& other = Vehicle({0.0f, 0.0f, 0.0f});
    other.SetPosition({30.0f, 0.0f, 0.0f});
    EXPECT_TRUE(host->IsVehicleSpawnClear(0)) << "the other's placement is on the spot, but it stands away";
    EXPECT_FALSE(host->IsVehicleSpawnClear(1)) << "vehicle 0 stands on the other's placement";
    // 0.5 is well inside the 2 that the two radii add up to.
    other.SetPosition({0.5f, 0.0f, 0.0f});
    EXPECT_FALSE(host->IsVehicleSpawnClear(0));
}

TEST_F(SpawnClearanceTest, AMechBlocksAnothersSpotNeverItsOwn) {
    CGameObject& first = Mech({0.0f, 0.0f, 0.0f});
    CGameObject& second = Mech({20.0f, 0.0f, 0.0f});
    EXPECT_TRUE(host->IsMechSpawnClear(0)) << "the mech standing on its own placement";
    second.SetPosition({0.5f, 0.0f, 1.0f});
    EXPECT_FALSE(host->IsMechSpawnClear(0)) << "the second mech moved onto the first one's placement";
    EXPECT_TRUE(host->IsMechSpawnClear(1)) << "the second one's own placement is free";
    // Two mechs at exactly the sum of their radii block, unlike the vehicle's spot above, which is
    // clear at equality. Keep this difference when changing either comparison.
    second.SetPosition({2.0f * kMechRadius, 0.0f, 0.0f});
    EXPECT_FALSE(host->IsMechSpawnClear(0)) << "capsules that just touch block";
    second.SetPosition({2.0f * kMechRadius + 0.01f, 0.0f, 0.0f});
    EXPECT_TRUE(host->IsMechSpawnClear(0));
    second.SetHealth(0.0f);
    // The dead mech is put right on the spot, at distance 0, so that only its health can explain
    // the clear result.
    second.SetPosition({0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(host->IsMechSpawnClear(0)) << "a dead mech never blocks";
    first.SetPosition({50.0f, 0.0f, 0.0f});

    // 4 + 1 + 0.5 = 5.5: the capsule's axis runs the full height up from the mech's position, and
    // its rounded end adds one radius on top. A player at 5.49 blocks, and one at exactly 5.5 does
    // not.
    const float aboveTop = kMechHeight + kMechRadius + kPlayerRadius;
    Player(3, {0.0f, 0.0f, aboveTop - 0.01f});
    EXPECT_FALSE(host->IsMechSpawnClear(0)) << "a player just nearer than the sum above the capsule's top";
    host->GetPlayer(3).gameObject->SetPosition({0.0f, 0.0f, aboveTop});
    EXPECT_TRUE(host->IsMechSpawnClear(0));
    CGameObject& vehicle = Vehicle({60.0f, 0.0f, 0.0f});
    // Level with the middle of the 4 high axis and 1.99 to the side, just under the sum of 2. The
    // player left at the limit above does not block, so the result comes from the vehicle alone.
    vehicle.SetPosition({kMechRadius + kVehicleRadius - 0.01f, 0.0f, 2.0f});
    EXPECT_FALSE(host->IsMechSpawnClear(0)) << "a living vehicle beside the capsule";
    vehicle.SetHealth(0.0f);
    EXPECT_TRUE(host->IsMechSpawnClear(0));
}

} // namespace
