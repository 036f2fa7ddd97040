// The commands that move the local player between its rides, steer the bike and tune self-driving cars.
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Objects/Records/CComponentPlayerBikeConfig.h"
#include "Physics/CCarAIComponent.h"
#include "Physics/CCarPhysicsComponent.h"
#include "Physics/CPlayerBikeComponent.h"
#include "Physics/CPlayerRideComponents.h"
#include "Physics/RegisterVehicleComponents.h"
#include "Player/PlayerComponent.h"
#include "Script/CScriptManager.h"

#include "tests/src/Objects/ComponentWorldFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vantor::core::vector3df;

class VehicleCommandTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        RegisterVehicleComponents();
        scripts = CScriptManager::GetInstance();
        ASSERT_NE(scripts, nullptr);
        level.GetZoneManager()->AddZone(&zone);
        zone.AddActiveRef();
        auto* waypoint = new CWayPointObject(60, {10.0f, 20.0f, 0.0f}); // the zone owns it
        zone.AddWaypoint(waypoint);
    }
    void TearDown() override {
        level.SetPlayer(nullptr);
        for (auto& object : objects) {
            if (object != nullptr) {
                object->SetZone(nullptr);
            }
        }
        ComponentWorldTest::TearDown();
    }
    void Run(const std::string& text) {
        ASSERT_EQ(scripts->LoadChunk(text.data(), text.size(), "test", true), 0) << text;
    }
    // The local player on foot with every ride, each disabled.
    void MakeRider() {
        CGameObject& object = MakeObject(15);
        onFoot = new PlayerComponent(&object);
        object.AddComponent(onFoot);
        bike = AddComponent<CPlayerBikeComponent>(object, CPlayerBikeComponent::kTypeId, nullptr);
        car = AddComponent<CPlayerCarComponent>(object, CPlayerCarComponent::kTypeId, nullptr);
        gun = AddComponent<CPlayerMachineGunComponent>(object, CPlayerMachineGunComponent::kTypeId, nullptr);
        mech = AddComponent<CPlayerMechComponent>(object, CPlayerMechComponent::kTypeId, nullptr);
        jeep = AddComponent<CPlayerJeepComponent>(object, CPlayerJeepComponent::kTypeId, nullptr);
        for (IComponent* ride : {static_cast<IComponent*>(bike), static_cast<IComponent*>(car),
                                 static_cast<IComponent*>(gun), static_cast<IComponent*>(mech),
                                 static_cast<IComponent*>(jeep)}) {
            ride->SetEnabled(false);
        }
        MakePlayer(object);
    }
    CGameObject& Place(int32_t id) {
        CGameObject& object = MakeObject();
        object.SetId(id);
        object.SetZone(&zone);
        level.PreUpdate();
        return object;
    }

    CScriptManager* scripts = nullptr;
    CZone& zone = *new CZone;
    PlayerComponent* onFoot = nullptr;
    CPlayerBikeComponent* bike = nullptr;
    CPlayerCarComponent* car = nullptr;
    CPlayerMachineGunComponent* gun = nullptr;
    CPlayerMechComponent* mech = nullptr;
    CPlayerJeepComponent* jeep = nullptr;
};

TEST_F(VehicleCommandTest, WithoutAPlayerEveryCommandDoesNothing) {
    Place(30);
    Run("PlayerBikeMoveTo(60, 0, 'ride') SetBikeRoad(60) SwitchToPlayerBike(30) SwitchToPlayerOnFoot()"
        "SwitchToCar(30) SwitchToCar() SwitchToMachineGun(30) SwitchToMech(30) SwitchToPlayerControlledFly()"
        "SwitchToPlayerLimitedControl()");
    SUCCEED();
}

TEST_F(VehicleCommandTest, TheBikeArrivesAlongItsHeadingAndTakesItsSettings) {
    MakeRider();
    Run("PlayerBikeMoveTo(60, 0, 'jump') SetBikeRoad(60)");
    EXPECT_TRUE(bike->GetMove().pending);
    EXPECT_EQ(bike->GetMove().point, vector3df(10.0f, 20.0f, 0.0f));
    EXPECT_NEAR(bike->GetMove().direction.X, 0.0f, 1e-6f);
    EXPECT_NEAR(bike->GetMove().direction.Y, 1.0f, 1e-6f) << "heading 0 arrives along +Y";
    EXPECT_EQ(bike->GetMove().clip, "jump");
    EXPECT_EQ(bike->GetRoadStartId(), 60);
    Run("PlayerBikeMoveTo(60, 2.9, 'turn') SetBikeRoad(61)");
    EXPECT_NEAR(bike->GetMove().direction.X, -std::sin(2.0f), 1e-6f) << "the heading is taken in whole radians";
    EXPECT_EQ(bike->GetRoadStartId(), -1) << "an unknown waypoint clears the road";

    CGameObject& carrier = Place(30);
    CComponentPlayerBikeConfig& settings = Keep(CComponentPlayerBikeConfig{});
    settings.value = 7;
    AddComponent(carrier, CPlayerBikeConfigComponent::kTypeId, &settings);
    Run("SwitchToPlayerBike(31)");
    EXPECT_EQ(bike->GetConfig().value, 0) << "a missing carrier keeps the settings";
    EXPECT_TRUE(bike->IsEnabled());
    EXPECT_FALSE(onFoot->IsEnabled());
    Run("SwitchToPlayerBike(30)");
    EXPECT_EQ(bike->GetConfig().value, 7);
}

TEST_F(VehicleCommandTest, CarsGunsAndMechsAreEnteredByIdOrNotAtAll) {
    MakeRider();
    CGameObject& ride = Place(30);
    Run("SwitchToCar()");
    EXPECT_TRUE(onFoot->IsEnabled()) << "no id and nothing to interact with: nothing changes";
    EXPECT_FALSE(car->IsEnabled());
    Run("SwitchToCar(77)");
    EXPECT_TRUE(onFoot->IsEnabled());
    Run("SwitchToCar(30)");
    EXPECT_EQ(car->GetCar(), &ride);
    EXPECT_TRUE(car->IsEnabled());
    EXPECT_FALSE(onFoot->IsEnabled());

    Run("SwitchToMachineGun(30)");
    EXPECT_EQ(gun->GetGun(), &ride);
    EXPECT_EQ(gun->GetWeaponId(), -1) << "only the gun id: the default weapon";
    Run("SwitchToMachineGun(30, 2)");
    EXPECT_EQ(gun->GetWeaponId(), 2);
    Run("SwitchToMech(30)");
    EXPECT_EQ(mech->GetMech(), &ride);
    EXPECT_TRUE(mech->IsEnabled());
}

TEST_F(VehicleCommandTest, OnFootLeavesEveryRideButOnlyStartsLeavingAGun) {
    MakeRider();
    Place(30);
    Run("SwitchToMachineGun(30) SwitchToPlayerOnFoot()");
    EXPECT_TRUE(gun->IsLeaving());
    EXPECT_FALSE(onFoot->IsEnabled()) << "the gun hands the player back once the leaving has played";
    EXPECT_EQ(jeep->GetLastExit(), 0);
    gun->Update(33);
    EXPECT_FALSE(gun->IsEnabled());
    EXPECT_TRUE(onFoot->IsEnabled());
    Run("SwitchToCar(30) SwitchToPlayerOnFoot()");
    EXPECT_FALSE(car->IsEnabled());
    EXPECT_TRUE(onFoot->IsEnabled());
}

TEST_F(VehicleCommandTest, SelfDrivingCarsTakeTheirValues) {
    CGameObject& driven = Place(40);
    auto* ai = AddComponent<CCarAIComponent>(driven, CCarAIComponent::kTypeId, nullptr);
    auto* physics = AddComponent<CCarPhysicsComponent>(driven, CCarPhysicsComponent::kTypeId, nullptr);
    Run("SetCarSpeed(40, 12.5) SetCarAcceleration(40, 3) SetCarBrakeSpeed(40, 4) StopCar(40, true)"
        "SetCarStartingSpeed(40, 36) SetCarSpeed(77, 1) SetCarStartingSpeed(77, 1)");
    EXPECT_EQ(ai->GetCruiseSpeed(), 12.5f);
    EXPECT_EQ(ai->GetAcceleration(), 3.0f);
    EXPECT_EQ(ai->GetBraking(), 4.0f);
    EXPECT_TRUE(ai->IsStopped());
    EXPECT_NEAR(physics->GetSpeed(), 10.0f, 1e-5f) << "36 km/h is 10 units per second";
}

} // namespace
