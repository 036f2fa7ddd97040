// The vehicle a spawn point names: a mounted gun that the player mans, carried by the car the spawn point
// also names; a car without the car AI leaves the gun standing alone; no spawn point, no vehicle.
#include "Level/CSpawnPointObject.h"
#include "Level/CZone.h"
#include "Objects/Records/CComponentCarAI.h"
#include "Physics/CCarAIComponent.h"
#include "Physics/CCarPhysicsComponent.h"
#include "Physics/CPlayerMachineGunComponent.h"

#include "tests/src/Player/PlayerLifeTestWorld.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

namespace {

using vantor::core::vector3df;

// Checks how EnterSpawnVehicle puts the player on the gun named by a spawn point and that gun on
// the named car. SetUp places gun, car and spawn point in one zone, tied together by ids, and the
// level's checkpoint number selects the spawn point. The car starts without driving AI; a test
// that wants it to carry the gun calls ArmCar before entering.
class PlayerSpawnVehicleTest : public tests::PlayerLifeTest {
protected:
    void SetUp() override {
        PlayerLifeTest::SetUp();
        MakePlayer();
        seat = new CPlayerMachineGunComponent(player->GetOwner());
        player->GetOwner()->AddComponent(seat);
        seat->Init();
        zone = new CZone;
        zone->SetId(6);
        level.GetZoneManager()->AddZone(zone);
        gun = &MakeObject(70);
        gun->SetId(90);
        car = &MakeObject(71);
        car->SetId(91);
        for (CGameObject* object : {gun, car}) {
            object->SetZone(zone);
        }
        // Applied once after the loop, so that gun and car are both in the zone before anything
        // looks them up.
        zone->ApplyPendingObjects();
        spawnPoint = new CSpawnPointObject;
        spawnPoint->SetId(51);
        // These ids must match those given to the gun (90) and the car (91) above, because the
        // spawn point refers to them by number only.
        spawnPoint->GetTemplate().mountedGunId = 90;
        spawnPoint->GetTemplate().carId = 91;
        spawnPoint->GetTemplate().carPathId = 301;
        spawnPoint->SetPosition({4.0f, 5.0f, 1.0f});
        spawnPoint->SetRotation(0.0f, 0.0f, 90.0f);
        zone->AddSpawnPoint(spawnPoint);
        spawnPoint->SetZone(zone);
    }
    void TearDown() override {
        for (CGameObject* object : {gun, car}) {
            object->SetZone(nullptr);
        }
        // The zone takes in the two removals before the base teardown starts.
        zone->ApplyPendingObjects();
        spawnPoint->SetZone(nullptr);
        PlayerLifeTest::TearDown();
    }
    // The car's driving AI with the mount node "gun_mount" under the car's node, and its physics moving.
    void ArmCar() {
        // The same name is set on the scene node below; the gun finds its place on the car through
        // that match. carData is a fixture member, so it outlives this call.
        carData.mountNodeName = "gun_mount";
        carAI = new CCarAIComponent(car);
        carAI->SetData(&carData);
        car->AddComponent(carAI);
        physics = new CCarPhysicsComponent(car);
        // A starting speed other than zero makes the later reset to 0 visible.
        physics->SetStartingSpeed(12.0f);
        car->AddComponent(physics);
        mount = new vantor::scene::CEmptySceneNode(-1);
        mount->setName("gun_mount");
        car->GetSceneNode()->addChild(mount);
    }

    CPlayerMachineGunComponent* seat = nullptr;
    CZone* zone = nullptr;
    CGameObject* gun = nullptr;
    CGameObject* car = nullptr;
    CSpawnPointObject* spawnPoint = nullptr;
    CComponentCarAI carData;
    CCarAIComponent* carAI = nullptr;
    CCarPhysicsComponent* physics = nullptr;
    vantor::Ptr<vantor::scene::ISceneNode> mount;
};

TEST_F(PlayerSpawnVehicleTest, TheGunIsMannedOnTheCarsMountAndTheCarStartsItsRouteAtTheSpawnPoint) {
    ArmCar();
    // An offset of its own for the gun's node, so that the zero position checked at the end shows
    // it was moved onto the mount.
    gun->GetSceneNode()->setPosition({3.0f, 3.0f, 3.0f});
    level.SetCheckpointNumber(51);
    const int shownBefore = level.GetWeaponHud().GetCurrentWeaponShown();

    player->EnterSpawnVehicle();
    // The counter rises by one although the player ends up disabled: entering enables the player
    // first, and manning the gun then disables it.
    EXPECT_EQ(level.GetWeaponHud().GetCurrentWeaponShown(), shownBefore + 1) << "the player was enabled";
    EXPECT_EQ(seat->GetGun(), gun);
    EXPECT_TRUE(seat->IsEnabled());
    EXPECT_FALSE(player->IsEnabled());
    for (CGameObject* object : {gun, car}) {
        EXPECT_EQ(object->GetPosition(), vector3df(4.0f, 5.0f, 1.0f));
        EXPECT_EQ(object->GetZone(), zone);
    }
    // The spawn point's carPathId arrives as the waypoint where the car's route starts.
    EXPECT_EQ(carAI->GetStartWaypoint(), 301);
    EXPECT_FLOAT_EQ(physics->GetSpeed(), 0.0f) << "the car physics is reset";
    EXPECT_EQ(gun->GetParentObject(), car);
    EXPECT_EQ(gun->GetSceneNode()->getParent(), mount.get());
    // The position is relative to the mount, so zero means the gun sits exactly on it.
    EXPECT_EQ(gun->GetSceneNode()->getPosition(), vector3df(0.0f, 0.0f, 0.0f));
    // Takes the gun's node out of the car's node tree before the teardown.
    gun->GetSceneNode()->remove();
}

TEST_F(PlayerSpawnVehicleTest, ACarWithoutItsAILeavesTheGunAloneAndNoSpawnPointLeavesEverything) {
    // No spawn point has id 52. This case comes first because it needs a seat that has not been
    // given a gun yet.
    level.SetCheckpointNumber(52);
    player->EnterSpawnVehicle();
    EXPECT_EQ(seat->GetGun(), nullptr) << "no spawn point of that id";
    EXPECT_TRUE(player->IsEnabled());

    level.SetCheckpointNumber(51);
    // ArmCar was not called, so the car has no AI component: the player still gets the gun, but
    // nothing carries it.
    player->EnterSpawnVehicle();
    EXPECT_EQ(seat->GetGun(), gun);
    EXPECT_EQ(gun->GetParentObject(), nullptr);
    EXPECT_NE(car->GetPosition(), vector3df(4.0f, 5.0f, 1.0f)) << "the car is not placed";
}

} // namespace
