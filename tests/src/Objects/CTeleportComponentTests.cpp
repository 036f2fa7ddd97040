/*
 * Runs CTeleportComponent in a world of two zones: a teleport is put on a zone object, the player
 * is placed by hand and Update is called directly, so the player's position afterwards tells
 * whether it fired. The destination is found by id, so a test that creates it after the teleport
 * calls OnNodesChanged before the first Update. One flag per teleport, read through
 * IsPlayerInside, holds a stay together: it is set on firing and cleared by an Update that finds
 * the player outside.
 */
#include "Objects/CTeleportComponent.h"

#include "Objects/Records/CComponentTeleport.h"

#include "ZoneWorldFixture.h"

#include <gtest/gtest.h>

namespace {

using vantor::core::vector3df;

class CTeleportComponentTest : public tests::ZoneWorldTest {
protected:
    void SetUp() override {
        ZoneWorldTest::SetUp();
        // The second zone goes to the zone manager, and the fixture keeps only a pointer to it,
        // for tests that send the player out of the starting zone.
        far = new CZone;
        far->SetId(2);
        level.GetZoneManager()->AddZone(far);
        player = &MakeObject(15);
        player->SetZone(zone);
        MakePlayer(*player);
    }
    void TearDown() override {
        // Cleared first, so the level does not point at the player while the base fixture takes
        // the world down.
        level.SetPlayer(nullptr);
        ZoneWorldTest::TearDown();
    }
    // A teleport object of the zone at the position, sending to the object of the destination id.
    CTeleportComponent& AddTeleport(int32_t id, const vector3df& position, float radius, int32_t destinationId,
                                    CZone* home = nullptr) {
        CGameObject& object = AddZoneObject(id);
        if (home != nullptr) {
            object.SetZone(home);
            home->ApplyPendingObjects();
        }
        object.SetPosition(position);
        // The component receives the record by address, so the record goes through Keep instead of
        // living on this function's stack.
        CComponentTeleport& record = Keep(CComponentTeleport{});
        record.range = radius;
        record.destinationId = destinationId;
        auto* teleport = AddComponent<CTeleportComponent>(object, CTeleportComponent::kTypeId, &record);
        teleport->Init();
        return *teleport;
    }

    CZone* far = nullptr;
    CGameObject* player = nullptr;
};

TEST_F(CTeleportComponentTest, FiresOncePerStayStrictlyInsideTheRadius) {
    CTeleportComponent& teleport = AddTeleport(10, {0.0f, 0.0f, 0.0f}, 5.0f, 20);
    CGameObject& destination = AddZoneObject(20);
    destination.SetPosition({300.0f, 40.0f, 0.0f});
    teleport.OnNodesChanged();

    player->SetPosition({5.0f, 0.0f, 0.0f});
    teleport.Update(16);
    EXPECT_EQ(player->GetPosition(), vector3df(5.0f, 0.0f, 0.0f)) << "exactly at the radius is outside";

    player->SetPosition({4.9f, 0.0f, 0.0f});
    teleport.Update(16);
    EXPECT_EQ(player->GetPosition(), vector3df(300.0f, 40.0f, 0.0f));
    // The flag stands for the stay and not for the present position: the player is already 300
    // units away, but no Update has seen that yet.
    EXPECT_TRUE(teleport.IsPlayerInside());

    // Back inside before leaving: the stay is the same, nothing fires.
    player->SetPosition({1.0f, 0.0f, 0.0f});
    teleport.Update(16);
    EXPECT_EQ(player->GetPosition(), vector3df(1.0f, 0.0f, 0.0f));

    // Out and in again fires again.
    player->SetPosition({9.0f, 0.0f, 0.0f});
    // At 9 units, outside the radius of 5, this Update clears the flag; without it the next step
    // inside would still belong to the old stay.
    teleport.Update(16);
    EXPECT_FALSE(teleport.IsPlayerInside());
    player->SetPosition({1.0f, 0.0f, 0.0f});
    teleport.Update(16);
    EXPECT_EQ(player->GetPosition(), vector3df(300.0f, 40.0f, 0.0f));
}

TEST_F(CTeleportComponentTest, ARotatedDestinationPlacesThePlayerBehindItFacingAwayInItsZone) {
    CTeleportComponent& teleport = AddTeleport(10, {0.0f, 0.0f, 0.0f}, 5.0f, 20);
    CGameObject& destination = AddZoneObject(20);
    destination.SetZone(far);
    far->ApplyPendingObjects();
    destination.SetPosition({100.0f, 50.0f, 10.0f});
    destination.SetRotation(0.0f, 0.0f, 90.0f);
    teleport.OnNodesChanged();
    // The starting turn of 30 degrees must leave no trace: the result is the destination's 90 plus
    // 180, which is 270.
    player->SetRotation(0.0f, 0.0f, 30.0f);
    player->SetPosition({1.0f, 1.0f, 0.0f});

    teleport.Update(16);
    // Facing (local y) turned 90 degrees about z is (-1, 0, 0): the player steps back 155 units along x.
    const vector3df facing = destination.GetForwardAxis();
    ASSERT_NEAR(facing.X, -1.0f, 1e-5f);
    EXPECT_NEAR(player->GetPosition().X, 100.0f + 155.0f, 1e-3f);
    EXPECT_NEAR(player->GetPosition().Y, 50.0f, 1e-3f);
    EXPECT_NEAR(player->GetPosition().Z, 10.0f, 1e-3f);
    EXPECT_NEAR(player->GetRotation().Z, 270.0f, 1e-3f);
    EXPECT_EQ(player->GetZone(), far);
}

TEST_F(CTeleportComponentTest, TwoFacingTeleportsPassThePlayerOnInTheDestinationsNextUpdate) {
    CTeleportComponent& there = AddTeleport(10, {0.0f, 0.0f, 0.0f}, 5.0f, 20);
    CTeleportComponent& back = AddTeleport(20, {500.0f, 0.0f, 0.0f}, 5.0f, 10);
    // A level makes every object before it initialises any; here the first looks again once the second exists.
    there.OnNodesChanged();
    player->SetPosition({2.0f, 0.0f, 0.0f});

    there.Update(16);
    // An unrotated destination receives the player at its own position, inside its radius, re-armed.
    EXPECT_EQ(player->GetPosition(), vector3df(500.0f, 0.0f, 0.0f));
    EXPECT_FALSE(back.IsPlayerInside());
    back.Update(16);
    EXPECT_EQ(player->GetPosition(), vector3df(0.0f, 0.0f, 0.0f));
}

TEST_F(CTeleportComponentTest, AMissingDestinationLeavesItInert) {
    // No object has the id 99, so the lookup yields null and Update neither moves the player nor
    // marks a stay, even at 1 unit from the centre.
    CTeleportComponent& teleport = AddTeleport(10, {0.0f, 0.0f, 0.0f}, 5.0f, 99);
    EXPECT_EQ(teleport.GetDestination(), nullptr);
    player->SetPosition({1.0f, 0.0f, 0.0f});
    teleport.Update(16);
    EXPECT_EQ(player->GetPosition(), vector3df(1.0f, 0.0f, 0.0f));
    EXPECT_FALSE(teleport.IsPlayerInside());
}

} // namespace
